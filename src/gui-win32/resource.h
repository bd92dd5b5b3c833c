// The ids of the dialog's resources, for the resource script and the code alike (the resource
// compiler reads plain defines only).
#pragma once

#define IDD_MAIN 129
#define IDI_APP 108

#define IDC_TEMPLATE_BUTTON 1000
#define IDC_RENAME_BUTTON 1001
#define IDC_REPORT_BUTTON 1002
#define IDC_DELETE_BUTTON 1003
#define IDC_BSA_BUTTON 1004
#define IDC_LOG_LIST 1008
#define IDC_NO_ID -1

// The dialog's client area at its text size, and the Execution log's place in it (x, y, width,
// height), in dialog units, as the layout in app/dialog_layout.h has them (the resource compiler
// reads no C++; a test compares the resource with the layout).
#define DIALOG_WIDTH 268
#define DIALOG_HEIGHT 209
#define LOG_LIST_PLACE 6, 87, 258, 120
