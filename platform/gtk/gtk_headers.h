// The GTK headers, for the units of this folder. GLib defines TRUE and FALSE as macros, and the
// platform's vocabulary declares them as constants of the same values, so the vocabulary has to
// be read first: after the macros its declarations would not parse. Its includes count as its
// own for the include check.
#pragma once

// clang-format off
// IWYU pragma: begin_exports
#include "platform/win_types.h"
#include <gtk/gtk.h>
// IWYU pragma: end_exports
// clang-format on
