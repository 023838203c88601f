/*
 * Gives the numbers by which the dialog template, the resource registration and other code refer
 * to the same dialog, icon and controls; each control's number is distinct.
 */
#pragma once
// Identifiers of the program's resources and controls.

constexpr int IDD_MAIN = 102;
constexpr int IDI_MAIN = 128;

// The numbers don't follow the tab order, which comes from the template: IDC_MASKED is 1014 yet
// second there.
constexpr int IDC_BMP = 1000;
constexpr int IDC_SPLIT_SLIDER = 1001;
constexpr int IDC_GRADIENT_GROUP = 1002;
constexpr int IDC_PRECISION_EDIT = 1003;
constexpr int IDC_PRECISION_LABEL = 1004;
constexpr int IDC_PRECISION_SPIN = 1005;
constexpr int IDC_GRADIENT_STRIP = 1006;
constexpr int IDC_STEP_LABEL = 1007;
constexpr int IDC_STEP_EDIT = 1008;
constexpr int IDC_MASK = 1009;
constexpr int IDC_RESTART = 1010;
constexpr int IDC_STEP_SPIN = 1011;
constexpr int IDC_FLAME_GROUP = 1012;
constexpr int IDC_ONLY_FLAME = 1013;
constexpr int IDC_MASKED = 1014;
constexpr int IDC_TRANSPARENCY_EDIT = 1015;
constexpr int IDC_TRANSPARENCY_SPIN = 1016;
constexpr int IDC_TRANSPARENT = 1017;
constexpr int IDC_DIRECTION_GROUP = 1018;
// The nine directions run row by row: IDC_DIR_RIGHT is 1024 - 1019 = 5, so row 1, column 2.
constexpr int IDC_DIR_UP_LEFT = 1019;
constexpr int IDC_DIR_UP = 1020;
constexpr int IDC_DIR_UP_RIGHT = 1021;
constexpr int IDC_DIR_LEFT = 1022;
constexpr int IDC_DIR_CENTER = 1023;
constexpr int IDC_DIR_RIGHT = 1024;
constexpr int IDC_DIR_DOWN_LEFT = 1025;
constexpr int IDC_DIR_DOWN = 1026;
constexpr int IDC_DIR_DOWN_RIGHT = 1027;
constexpr int IDC_STRENGTH_EDIT = 1029;
constexpr int IDC_STRENGTH_SPIN = 1030;
