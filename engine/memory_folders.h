#pragma once
#include <string>
#include <vector>

// Message memories that some devices list beside their phone memory but
// that are only folders of it (an inbox, an outbox, drafts): read as
// memories of their own, every message of them would show twice. Known
// from the devices' recorded answers, by maker. Every other device's
// memories are taken as separate, as the standard has them.
class VMemoryFolders {
public:
    struct TFolders {
        std::string memory;                // "ME"
        std::vector<std::string> folders;  // "IM", "OM", "DM"
    };
    // The folders a device of that maker (its AT+CGMI answer) lists; empty
    // for a maker not known to.
    static std::vector<TFolders> Of(const std::string& maker);
};
