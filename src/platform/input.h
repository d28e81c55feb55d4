#pragma once
// The virtual mouse driver (interrupt 33h behaviour) and the BIOS keyboard
// (interrupt 16h): key codes are scan code << 8 | character.

int mouse_driver_reset();                                   // nonzero: a mouse is present
void mouse_driver_read(int* x, int* y, int* buttons);       // bit 0 left, 1 right, 2 middle
void mouse_driver_set_position(int x, int y);               // takes effect at once
void mouse_driver_set_range_x(int a, int b);                // either order
void mouse_driver_set_range_y(int a, int b);
void mouse_driver_set_speed(int mickeys_x, int mickeys_y);  // mickeys per 8 pixels

int bios_key_waiting();          // nonzero when a key is in the buffer (does not remove it)
unsigned bios_read_key();        // removes and returns the next key, waiting for one
int bios_shift_flags();          // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt

void video_bios_set_cursor(int row, int column);

// Key codes as the BIOS gives them (US keyboard scan codes), shared by both
// hosts and the script. 0 when there is no such key.
unsigned bios_key_from_char(int c);         // printable ASCII 32..126
unsigned bios_key_ctrl_letter(int letter);  // Ctrl-A = 1 .. Ctrl-Z = 26
unsigned bios_key_alt_letter(int letter);   // scan code, character 0
unsigned bios_key_function(int n);          // F1..F10, character 0
// The script's names: Enter, Space, Backspace, Esc, Tab, F1..F10, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del, Ctrl-A.., Alt-A.. (any case).
unsigned bios_key_from_name(const char* name);

enum bios_shift_bits { SHIFT_RIGHT = 1, SHIFT_LEFT = 2, SHIFT_CTRL = 4, SHIFT_ALT = 8 };

enum bios_scan_codes {
  SCAN_F1 = 0x3B, SCAN_F2 = 0x3C, SCAN_F3 = 0x3D, SCAN_F4 = 0x3E, SCAN_F5 = 0x3F,
  SCAN_F6 = 0x40, SCAN_F7 = 0x41, SCAN_F8 = 0x42, SCAN_F9 = 0x43, SCAN_F10 = 0x44,
  SCAN_UP = 0x48, SCAN_DOWN = 0x50, SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D,
  SCAN_HOME = 0x47, SCAN_END = 0x4F, SCAN_PGUP = 0x49, SCAN_PGDN = 0x51,
  SCAN_INSERT = 0x52, SCAN_DELETE = 0x53
};
