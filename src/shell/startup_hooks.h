#pragma once

namespace quillet {

class TSkein;

/// Connects what the lower floors ask of the running program, once the databases are open: the address book for
/// recipient fields and printed headers, the printer of the rules, the converter of old rule files, the account
/// table, and what follows the end of a mail session (the "/s" and "/e" switches).
void ConnectStartupHooks(TSkein& skein);

/// Ends the program when the command line asked for it ("/e") and no mail session is left; tells whether it did.
bool EndProgramIfAsked();

} // namespace quillet
