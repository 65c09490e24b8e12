// The drop-down lists of the pages' forms: a select element named name, one option per row of a
// rowset that has run, with the row's id as the option's value and its name, as markup, as the
// option's text. The option whose id is chosen is preselected; with no chosen id none is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/database.h"

void AppendChoiceList(std::wstring& html, std::wstring_view name, CRowset& rowset,
                      std::optional<int> chosen);
