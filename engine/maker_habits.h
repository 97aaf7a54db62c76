#pragma once
#include <string>
#include <vector>

// What the devices of some makers do otherwise than the standard has it,
// known from their recorded answers, by maker (the AT+CGMI answer). Every
// other device is taken as the standard has it.
class VMakerHabits {
public:
    // Message memories some devices list beside their phone memory but
    // that are only folders of it (an inbox, an outbox, drafts): read as
    // memories of their own, every message of them would show twice.
    struct TFolders {
        std::string memory;                // "ME"
        std::vector<std::string> folders;  // "IM", "OM", "DM"
    };
    // The folders a device of that maker lists; empty for a maker not
    // known to.
    static std::vector<TFolders> MemoryFolders(const std::string& maker);
    // In UCS2 the device sends a name as hex of its 8-bit text with a
    // closing NUL, not as UCS2: its names are read and written in the set
    // it is in, never switched to UCS2 for them.
    static bool NamesInOwnSet(const std::string& maker);
};
