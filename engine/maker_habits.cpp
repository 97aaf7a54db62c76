#include "engine/maker_habits.h"

#include "engine/handler_text.h"

namespace {

struct TKnownMaker {
    const char* maker;  // upper case, found anywhere in the maker's answer
    const char* memory;
    const char* folders[3];
    bool namesInOwnSet;
};

// Motorola phones: +CPMS: ("MT","ME","SM","IM","OM","BM","DM"),... where
// IM (inbox), OM (outbox) and DM (drafts) are folders of ME; in UCS2,
// +CPBR: 12,"0212345678",129,4C656B61726E61...00 ("Lekarna...").
constexpr TKnownMaker KnownMakers[] = {
    {"MOTOROLA", "ME", {"IM", "OM", "DM"}, true},
};

const TKnownMaker* Known(const std::string& maker)
{
    const std::string upper = HandlerText::UpperAscii(maker);
    for (const TKnownMaker& known : KnownMakers)
        if (upper.find(known.maker) != std::string::npos)
            return &known;
    return nullptr;
}

}  // namespace

std::vector<VMakerHabits::TFolders> VMakerHabits::MemoryFolders(const std::string& maker)
{
    std::vector<TFolders> out;
    if (const TKnownMaker* known = Known(maker))
        out.push_back({known->memory, {std::begin(known->folders), std::end(known->folders)}});
    return out;
}

bool VMakerHabits::NamesInOwnSet(const std::string& maker)
{
    const TKnownMaker* known = Known(maker);
    return known && known->namesInOwnSet;
}
