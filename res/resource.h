#pragma once
// Resource ids of the program; the numbers are fixed, tests and the UI driver rely on them.

#define IDM_ABOUTBOX 0x0010

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TARVIK_DIALOG 102
#define IDI_TARVIK 128
#define IDB_MAIN_BANNER 129
#define IDB_SELECT_BANNER 131
#define IDB_LOGO_FSX 133
#define IDB_LOGO_FSXSE 134
#define IDB_LOGO_PREPAR3D 135
#define IDB_LOGO_FS2004 136
#define IDB_DATA_DIAGRAM 137
// Each picture drawn again at twice its size, to enlarge it from on screens scaled past 100 %.
#define IDB_MAIN_BANNER_2X 229
#define IDB_SELECT_BANNER_2X 231
#define IDB_LOGO_FSX_2X 233
#define IDB_LOGO_FSXSE_2X 234
#define IDB_LOGO_PREPAR3D_2X 235
#define IDB_LOGO_FS2004_2X 236
#define IDB_DATA_DIAGRAM_2X 237
#define IDD_SIMVERSION 141
#define IDD_REPAIR 142

#define IDC_TITLE_LIST 1000
#define IDC_INTRO_TEXT 1001
#define IDC_SELECT_PANEL 1005
#define IDC_CHK_FS2004 1006
#define IDC_CHK_FSX 1007
#define IDC_CHK_FSXSE 1008
#define IDC_CHK_PREPAR3D 1009
#define IDC_SIM_TITLE 1010
#define IDC_SIM_PATH 1011
#define IDC_START 1012
#define IDC_START_TEXT 1013
#define IDC_PROGRESS 1014
#define IDC_REPORT_PATH 1015
#define IDC_PROBLEM_COUNT 1016
#define IDC_COPY_REPORT 1017
#define IDC_OPEN_FOLDER 1018
#define IDC_REPAIR 1019
#define IDC_REPAIR_INTRO 1020
// One check box for each repair offered, in the order offered; unused ones stay hidden.
#define IDC_REPAIR_CHOICE_FIRST 1021
#define IDC_REPAIR_CHOICE_LAST 1024
// The pictures, drawn by the dialogs for the scale of their screen.
#define IDC_MAIN_BANNER 1030
#define IDC_DATA_DIAGRAM 1031
#define IDC_SELECT_BANNER 1032
#define IDC_LOGO_FS2004 1033
#define IDC_LOGO_FSX 1034
#define IDC_LOGO_FSXSE 1035
#define IDC_LOGO_PREPAR3D 1036

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
