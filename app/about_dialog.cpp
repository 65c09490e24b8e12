#include "app/about_dialog.h"

#include "resources/program_resources.h"

INT_PTR ShowAboutDialog(HWND owner, HINSTANCE instance) {
  const platform::DialogTemplate* dialog = platform::FindDialogTemplate(IDD_ABOUTBOX);
  if (dialog == nullptr) return -1;
  return DialogBoxIndirectParamW(instance, dialog, owner, AboutDialogProc, 0);
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO info;
      info.dwMask = SHIDIM_FLAGS;
      info.hDlg = dialog;
      info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
      SHInitDialog(&info);
      return TRUE;
    }
    case WM_COMMAND:
      // Done, or Return; Escape cancels, which for this dialog also just closes it.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
