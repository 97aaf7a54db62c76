#include "engine/memory_folders.h"

#include "engine/handler_text.h"

namespace {

struct TKnownMaker {
    const char* maker;  // upper case, found anywhere in the maker's answer
    const char* memory;
    const char* folders[3];
};

// Motorola phones: +CPMS: ("MT","ME","SM","IM","OM","BM","DM"),... where
// IM (inbox), OM (outbox) and DM (drafts) are folders of ME.
constexpr TKnownMaker KnownMakers[] = {
    {"MOTOROLA", "ME", {"IM", "OM", "DM"}},
};

}  // namespace

std::vector<VMemoryFolders::TFolders> VMemoryFolders::Of(const std::string& maker)
{
    std::vector<TFolders> out;
    const std::string upper = HandlerText::UpperAscii(maker);
    for (const TKnownMaker& known : KnownMakers)
        if (upper.find(known.maker) != std::string::npos)
            out.push_back({known.memory, {std::begin(known.folders), std::end(known.folders)}});
    return out;
}
