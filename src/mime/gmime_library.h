#pragma once

// The one place where the library is set up; every user of it calls this first.
namespace quillet::mime_detail {

void EnsureLibrary();

} // namespace quillet::mime_detail
