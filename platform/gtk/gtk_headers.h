// The GTK headers, for the units of this folder. GLib defines TRUE and FALSE as macros, and the
// platform's vocabulary declares them as constants of the same values, so the vocabulary has to
// be read first: after the macros its declarations would not parse.
#pragma once

// clang-format off
#include "platform/win_types.h"
#include <gtk/gtk.h>
// clang-format on
