#pragma once
// The FACE (206) and TRIANGLE (205) commands.

// 0 when the user ends them, 1 after "Out Of Memory!".
int cmd_face();
int cmd_triangle();
