#include "platform/resources.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <list>

#include "platform/keyboard.h"
#include "platform/mutex.h"
#include "platform/program_path.h"
#include "platform/text.h"

// A loaded accelerator table. Loaded tables are never freed, so a handle stays valid for the run
// even when a test replaces the resources.
struct AcceleratorObject {
  UINT id = 0;
  std::vector<ACCEL> entries;
};

namespace {

// Icon handles carry their number above this tag, so that any holder can map one back without
// a table of its own; the handle is never dereferenced.
constexpr std::uintptr_t kIconTag = 0x49C00000;
constexpr std::uintptr_t kIconNumberMask = 0xFFFF;

// The current table is replaced whole and the old one is kept, so that a reference or template
// pointer taken from it stays valid on any thread; tables are replaced only at start-up (and by
// tests), so the ones kept are few.
struct Resources {
  platform::Mutex mutex;
  std::list<platform::ResourceTable> tables SL_GUARDED_BY(mutex){platform::ResourceTable{}};
  std::atomic<const platform::ResourceTable*> table{&tables.back()};
  std::list<AcceleratorObject> accelerators SL_GUARDED_BY(mutex);
};

Resources& TheResources() {
  static Resources* resources = new Resources;
  return *resources;
}

// A resource name is a number when it fits in the low word, as MAKEINTRESOURCEW makes it.
bool NumberOf(const wchar_t* name, UINT& id) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value == 0 || value > 0xFFFF) return false;
  id = static_cast<UINT>(value);
  return true;
}

// The modifiers must match exactly: Ctrl+Q is not Ctrl+Shift+Q.
bool Matches(const ACCEL& entry, const MSG& msg) {
  if ((entry.fVirt & FVIRTKEY) == 0 || entry.key != msg.wParam) return false;
  return platform::ModifierHeld(msg.lParam, VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) &&
         platform::ModifierHeld(msg.lParam, VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0) &&
         platform::ModifierHeld(msg.lParam, VK_MENU) == ((entry.fVirt & FALT) != 0);
}

}  // namespace

namespace platform {

void SetProgramResources(ResourceTable table) {
  Resources& r = TheResources();
  platform::MutexLock lock(r.mutex);
  r.tables.push_back(std::move(table));
  r.table.store(&r.tables.back());
}

const ResourceTable& ProgramResources() {
  return *TheResources().table.load();
}

const MenuBarTemplate* FindMenuBarTemplate(UINT id) {
  const auto& menuBars = ProgramResources().menuBars;
  const auto it = menuBars.find(id);
  return it == menuBars.end() ? nullptr : &it->second;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  const auto& dialogs = ProgramResources().dialogs;
  const auto it = dialogs.find(id);
  return it == dialogs.end() ? nullptr : &it->second;
}

std::wstring IconFilePath(UINT id) {
  const auto& icons = ProgramResources().iconFiles;
  const auto it = icons.find(id);
  if (it == icons.end()) return {};
  const std::filesystem::path executable(ToUtf8(ExecutablePath()));
  return FromUtf8((executable.parent_path() / ToUtf8(it->second)).string());
}

UINT IconNumber(HICON icon) {
  const auto value = reinterpret_cast<std::uintptr_t>(icon);
  if ((value & ~kIconNumberMask) != kIconTag) return 0;
  return static_cast<UINT>(value & kIconNumberMask);
}

}  // namespace platform

int LoadStringW(HINSTANCE /*instance*/, UINT id, wchar_t* buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  const auto& strings = platform::ProgramResources().strings;
  const auto it = strings.find(id);
  if (it == strings.end()) {
    buffer[0] = L'\0';
    return 0;
  }
  const std::size_t count = std::min(it->second.size(), static_cast<std::size_t>(bufferMax - 1));
  it->second.copy(buffer, count);
  buffer[count] = L'\0';
  return static_cast<int>(count);
}

HICON LoadIconW(HINSTANCE /*instance*/, const wchar_t* name) {
  UINT id = 0;
  if (!NumberOf(name, id)) return nullptr;
  if (platform::ProgramResources().iconFiles.count(id) == 0) return nullptr;
  return reinterpret_cast<HICON>(kIconTag | id);
}

HACCEL LoadAcceleratorsW(HINSTANCE /*instance*/, const wchar_t* tableName) {
  UINT id = 0;
  if (!NumberOf(tableName, id)) return nullptr;
  Resources& r = TheResources();
  platform::MutexLock lock(r.mutex);
  const auto& tables = r.table.load()->accelerators;
  const auto table = tables.find(id);
  if (table == tables.end()) return nullptr;
  // Loading the same table again gives the same handle, as long as its entries are unchanged.
  for (AcceleratorObject& loaded : r.accelerators) {
    if (loaded.id != id || loaded.entries.size() != table->second.size()) continue;
    const bool same = std::equal(loaded.entries.begin(), loaded.entries.end(),
                                 table->second.begin(), [](const ACCEL& a, const ACCEL& b) {
                                   return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
                                 });
    if (same) return &loaded;
  }
  r.accelerators.push_back(AcceleratorObject{id, table->second});
  return &r.accelerators.back();
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
  if (table == nullptr || msg == nullptr || IsWindow(hwnd) == FALSE) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  for (const ACCEL& entry : table->entries) {
    if (!Matches(entry, *msg)) continue;
    // The high word 1 tells the receiver that the command came from an accelerator.
    const WPARAM command = static_cast<WPARAM>(entry.cmd) | (WPARAM{1} << 16);
    SendMessageW(hwnd, WM_COMMAND, command, 0);
    return 1;
  }
  return 0;
}
