#pragma once

#include "store/open_databases.h"

#include <vector>

namespace quillet {

/// Writes the rules of the rule table of older versions into "rulenew.dat" and "rulehigh.dat"; nothing is written
/// unless both lists are whole. The old texts were written in Windows-1252.
void ConvertOldRules(const std::vector<TOldRule>& newMailRules, const std::vector<TOldRule>& highlightRules);

/// Lets opening the databases convert the old rule table with `ConvertOldRules`. Start-up calls it.
void InstallOldRuleConverter();

} // namespace quillet
