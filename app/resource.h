// Identifiers shared by tintweave.rc and the Windows shell's code.
#pragma once

#define IDM_ABOUTBOX 0x0010  // system-menu command; the low four bits are free for the system
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TINTWEAVE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDR_OUTPUT_MENU 129  // the output box's context menu
#define IDC_INPUT 1000
#define IDC_OUTPUT 1001
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_SELECT_ALL 0xE12A

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
