// The pull-down main menu on the top text line, shared with the status line,
// and the hot-key lookup over the command table.
#include "shell/main_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "shell/cursor.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"

MAINMENU main_menu;
int menu_bar_right = 0;
int popup_open = 0;

namespace {

int lh() { return line_height > 0 ? line_height : 16; }

void fill(int colour, int x1, int y1, int x2, int y2) {
  setfillstyle(1, colour);
  bar(x1, y1, x2, y2);
}

void draw_title(const MENU_POPUP& p) {
  fill(p.highlighted ? screen_settings.MENU_SELECTBK : screen_settings.MENU_BKCOLOR, p.title_x1, 0,
       p.title_x2, lh() - 1);
  setcolor(p.highlighted ? screen_settings.MENU_SELECTFG : screen_settings.MENU_FGCOLOR);
  outtextxy(p.title_x1, text_offset, p.title);
}

void draw_bar(MAINMENU& m) {
  fill(screen_settings.MENU_BKCOLOR, 0, 0, menu_bar_right, lh() - 1);
  bios_set_cursor(0, 0);
  setcolor(screen_settings.MENU_FGCOLOR);
  for (int i = 0; i < m.popup_count; ++i) outtextxy(m.popups[i].title_x1, text_offset, m.popups[i].title);
  for (int i = 0; i < m.popup_count; ++i)
    if (m.popups[i].highlighted) draw_title(m.popups[i]);
  m.bar_drawn = 1;
}

void draw_item(MAINMENU& m, int i) {
  if (m.open_popup < 0) return;
  const MENU_POPUP& p = m.popups[m.open_popup];
  if (i < 0 || i >= p.item_count) return;
  const int h = lh(), c = screen_settings.cell_width;
  const bool hl = p.items[i].highlighted != 0;
  fill(hl ? screen_settings.MENUSUB_SELECTBK : screen_settings.MENUSUB_BKCOLOR, p.box_x1 + c,
       p.box_y1 + i * h, p.box_x2 - c, p.box_y1 + (i + 1) * h);
  setcolor(hl ? screen_settings.MENUSUB_SELECTFG : screen_settings.MENUSUB_FGCOLOR);
  outtextxy(p.box_x1 + c, p.box_y1 + i * h + text_offset, p.items[i].text);
  setcolor(screen_settings.MENU_SHADOW);
  line(p.box_x1 + 4, p.box_y1, p.box_x2 - 3, p.box_y1);
}

void set_item_highlight(MAINMENU& m, int i, int on) {
  MENU_POPUP& p = m.popups[m.open_popup];
  if ((p.items[i].highlighted != 0) == (on != 0)) return;
  p.items[i].highlighted = on;
  draw_item(m, i);
}

void unhighlight_items(MAINMENU& m) {
  if (m.open_popup < 0) return;
  MENU_POPUP& p = m.popups[m.open_popup];
  for (int i = 0; i < p.item_count; ++i) set_item_highlight(m, i, 0);
  p.item_highlighted = 0;
}

// The saved area under a pull-down, kept on the screen.
void clip_to_screen(int& x1, int& y1, int& x2, int& y2) {
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > screen_settings.screen_maxx) x2 = screen_settings.screen_maxx;
  if (y2 > screen_settings.screen_maxy) y2 = screen_settings.screen_maxy;
  if (x2 <= x1) x2 = x1 + 1;
  if (y2 < y1) y2 = y1;
}

void open_popup_at(MAINMENU& m, int index) {
  MENU_POPUP& p = m.popups[index];
  m.save_x1 = p.box_x1;
  m.save_y1 = p.box_y1;
  m.save_x2 = p.box_x2 + 3;
  m.save_y2 = p.box_y2 + 4;
  clip_to_screen(m.save_x1, m.save_y1, m.save_x2, m.save_y2);
  m.screen_saved = save_screen_rect(m.saved_screen, m.save_x1, m.save_y1, m.save_x2, m.save_y2);
  m.open_popup = index;
  setcolor(screen_settings.MENU_SHADOW);
  for (int k = 2; k <= 4; ++k) line(p.box_x1 + 7, p.box_y2 + k, p.box_x2, p.box_y2 + k);
  for (int k = 0; k <= 2; ++k) line(p.box_x2 - k, p.box_y1 + 4, p.box_x2 - k, p.box_y2 + 4);
  fill(screen_settings.MENUSUB_BKCOLOR, p.box_x1 + 4, p.box_y1, p.box_x2 - 3, p.box_y2 + 1);
  setcolor(screen_settings.MENU_SHADOW);
  rectangle(p.box_x1 + 4, p.box_y1, p.box_x2 - 2, p.box_y2 + 2);
  setcolor(screen_settings.MENUSUB_FGCOLOR);
  for (int i = 0; i < p.item_count; ++i) {
    p.items[i].highlighted = 0;
    outtextxy(p.box_x1 + screen_settings.cell_width, p.box_y1 + i * lh() + text_offset,
              p.items[i].text);
  }
  p.item_highlighted = 0;
  popup_open = 1;
}

}  // namespace

MAINMENU::MAINMENU()
    : popups(nullptr),
      saved_screen{},
      bar_drawn(0),
      open_popup(-1),
      popup_count(0),
      loaded(0),
      save_x1(0),
      save_y1(0),
      save_x2(0),
      save_y2(0),
      screen_saved(0) {}

MAINMENU::~MAINMENU() { free_main_menu(*this); }

void close_popup(MAINMENU& menu) {
  if (menu.open_popup < 0) return;
  MENU_POPUP& p = menu.popups[menu.open_popup];
  for (int i = 0; i < p.item_count; ++i) p.items[i].highlighted = 0;
  p.item_highlighted = 0;
  if (menu.screen_saved)
    restore_screen_rect(menu.saved_screen, menu.save_x1, menu.save_y1, menu.save_x2, menu.save_y2);
  menu.screen_saved = 0;
  menu.open_popup = -1;
  popup_open = 0;
}

void free_main_menu(MAINMENU& menu) {
  close_popup(menu);
  for (int i = 0; i < menu.popup_count; ++i) std::free(menu.popups[i].items);
  std::free(menu.popups);
  menu.popups = nullptr;
  menu.popup_count = 0;
  menu.bar_drawn = 0;
  menu.loaded = 0;
}

int load_main_menu(MAINMENU& menu, const char* path) {
  menu_bar_right = screen_settings.side_menu_x - 1;
  free_main_menu(menu);
  FILE* f = dos_fopen(path, "rt");
  if (f == nullptr) return 0;
  menu.loaded = 1;
  const int h = lh();
  char line[256], key[40], a1[256], a2[256];
  while (read_data_line(line, 255, f)) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (!get_token(key, sizeof key, line, 0)) continue;
    if (is_same_name(key, "POPUP")) {
      if (!get_token(a1, sizeof a1, line, 1)) continue;
      MENU_POPUP p{};
      copy_text(p.title, 30, a1);
      p.title_x1 = menu.popup_count > 0 ? menu.popups[menu.popup_count - 1].title_x2 + 1 : 0;
      p.title_x2 = p.title_x1 + textwidth(p.title) - 1;
      if (p.title_x2 > menu_bar_right) break;
      p.box_x1 = p.box_x2 = p.title_x1;
      p.box_y1 = p.box_y2 = h;
      void* grown = std::realloc(menu.popups, sizeof(MENU_POPUP) * (menu.popup_count + 1));
      if (grown == nullptr) break;
      menu.popups = static_cast<MENU_POPUP*>(grown);
      menu.popups[menu.popup_count++] = p;
    } else if (is_same_name(key, "ITEM")) {
      if (menu.popup_count == 0) continue;
      if (!get_token(a1, sizeof a1, line, 1) || !get_token(a2, sizeof a2, line, 2)) continue;
      MENU_POPUP& p = menu.popups[menu.popup_count - 1];
      MENU_ITEM item{};
      char text[29];
      copy_text(text, static_cast<int>(sizeof text), a1);
      std::snprintf(item.text, sizeof item.text, "%s ", text);
      item.code = lookup_command_code(a2);
      const int c = p.item_count;
      p.box_y2 = p.box_y1 + (c + 1) * h - 1;
      if (p.box_y2 + 3 >= command_area_top) {
        p.box_y2 -= h;
        continue;
      }
      void* grown = std::realloc(p.items, sizeof(MENU_ITEM) * (p.item_count + 1));
      if (grown == nullptr) {
        p.box_y2 -= h;
        break;
      }
      p.items = static_cast<MENU_ITEM*>(grown);
      p.items[p.item_count++] = item;
      const int w = p.box_x1 + screen_settings.cell_width + textwidth(item.text);
      if (w > p.box_x2) p.box_x2 = w;
      // Shift left onto the screen, but never past its left edge: a pull-down
      // wider than the screen is cut at the right instead.
      while (p.box_x2 + 3 > screen_settings.screen_maxx && p.box_x1 > 0) {
        --p.box_x1;
        --p.box_x2;
      }
      if (p.box_x2 + 3 > screen_settings.screen_maxx) p.box_x2 = screen_settings.screen_maxx - 3;
    }
  }
  std::fclose(f);
  return 1;
}

int handle_main_menu_mouse(MAINMENU& menu, int x, int y, int buttons) {
  if (!menu.loaded) return -1;
  const int h = lh();
  if (x >= 0 && x <= menu_bar_right && y >= 0 && y < h) {
    unhighlight_side_menu();
    if (!menu.bar_drawn) draw_bar(menu);
    int first_selected = -1;
    for (int i = 0; i < menu.popup_count; ++i) {
      MENU_POPUP& p = menu.popups[i];
      const bool under = x >= p.title_x1 && x <= p.title_x2;
      if (under != (p.highlighted != 0)) {
        p.highlighted = under;
        draw_title(p);
      }
      if (under && first_selected < 0) first_selected = i;
    }
    if (menu.open_popup >= 0 && menu.popups[menu.open_popup].item_highlighted) unhighlight_items(menu);
    if (buttons == 0) return -2;
    const int was_open = menu.open_popup;
    close_popup(menu);
    if (first_selected >= 0 && first_selected != was_open) open_popup_at(menu, first_selected);
    return -2;
  }
  if (menu.bar_drawn) {
    fill(screen_settings.BACKGROUND, 0, 0, menu_bar_right, h - 1);
    status_coords_shown = -1;  // the whole status line again
    status_layer_index = -1;
    draw_status_line();
    menu.bar_drawn = 0;
    for (int i = 0; i < menu.popup_count; ++i) menu.popups[i].highlighted = 0;
  }
  if (menu.open_popup < 0) return -1;
  MENU_POPUP& p = menu.popups[menu.open_popup];
  const int c = screen_settings.cell_width;
  if (x >= p.box_x1 + c && x <= p.box_x2 - c && y >= p.box_y1 && y <= p.box_y2) {
    int selected = -1;
    for (int i = 0; i < p.item_count; ++i) {
      const bool under = y >= p.box_y1 + i * h && y < p.box_y1 + (i + 1) * h;
      set_item_highlight(menu, i, under);
      if (under) selected = i;
    }
    p.item_highlighted = selected >= 0;
    if (buttons == 0 || selected < 0) return -2;
    const int code = p.items[selected].code;
    set_item_highlight(menu, selected, 0);
    close_popup(menu);
    return code;
  }
  unhighlight_items(menu);
  return -1;
}

int find_hotkey_command(int key) {
  if (command_table_unloaded) lookup_command_code("");
  const int ch = key & 0xFF;
  if (ch == 0) return 0;
  for (int i = 0; i < command_count; ++i)
    if (command_table[i].hotkey != -1 && command_table[i].hotkey == ch) return command_table[i].code;
  return 0;
}
