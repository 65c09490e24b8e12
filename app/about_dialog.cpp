#include "app/about_dialog.h"

#include "app/done_dialog.h"
#include "platform/resources.h"
#include "resources/program_resources.h"

INT_PTR ShowAboutDialog(HWND owner, HINSTANCE instance) {
  const platform::DialogTemplate* dialog = platform::FindDialogTemplate(IDD_ABOUTBOX);
  if (dialog == nullptr) return -1;
  return DialogBoxIndirectParamW(instance, dialog, owner, DoneDialogProc, 0);
}
