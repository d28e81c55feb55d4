#pragma once
// EDIT, GENERAL and TRANS: commands on exactly one selected object.

int cmd_edit();     // 302
int cmd_trans();    // 313
int cmd_general();  // 314
