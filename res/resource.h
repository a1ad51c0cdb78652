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

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
