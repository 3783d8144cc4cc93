// SPDX-License-Identifier: MIT
// Planted: the editor including the command-line tool.
#include "core/document/QuoDocument.h"
#include "cli/CliSupport.h"
