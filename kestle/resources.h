// The numbers of the program's resources and of its dialog's controls.
#pragma once

constexpr int IDD_VANTREL_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDC_LIST = 1003;
constexpr int IDC_CREATE_TREE = 1005;
constexpr int IDC_BENCH_CREATE = 1006;
