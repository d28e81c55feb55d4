#pragma once
// The settings dialog (VARIABLE.DLG), the camera dialog (CAMERA.DLG) and the
// CAMERA command, which aims the camera by two points.

int cmd_variable();       // 502
int cmd_camera_dialog();  // 510
int cmd_camera();         // 231

// Width to height of the rendered image (the camera dialog sets it).
extern double camera_aspect;

// 1 after OK (the settings written), 0 after a cancel or when the dialog
// file cannot be loaded.
int edit_variables_dialog();
int edit_camera_dialog();

// The value rules of the dialogs' inputs.
// Brought into 0 to 360 by steps of 360 (360 stays 360).
double dialog_angle(double degrees);
// PITCH: as dialog_angle, then exactly 90 becomes 89.9 and 270 becomes 269.9.
double dialog_pitch(double degrees);
// SEG_VALUE: truncated, its absolute value, at least 2.
int dialog_segments(double typed);
// Camera aspect ratio: exactly 0 becomes 1.333333.
double dialog_aspect(double typed);
