#include "update/data_table.h"
