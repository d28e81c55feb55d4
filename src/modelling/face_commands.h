#pragma once
// The FACE (206) and TRIANGLE (205) commands, and the point-editing loops
// EDIT runs on a face or a triangle.
struct FACE_RECORD;
struct TRIANGLE_RECORD;

// 0 when the user ends them, 1 after "Out Of Memory!".
int cmd_face();
int cmd_triangle();

// Point-editing loops run by EDIT; 1 after Exit, 0 when cancelled.
int edit_face(FACE_RECORD& record);
int edit_triangle(TRIANGLE_RECORD& record);
