// Identification (+CGMI, +CGMM, +CGMR, +CGSN, +CIMI and the V.25ter +GMx
// twins) and the character set +CSCS.
#include "tests/modemsim/command_helpers.h"
#include "tests/modemsim/device.h"

namespace ModemSim {

namespace {

// Exec answers with the value as one information line, Test adds nothing to the reply, and Read or
// Set get ERROR.
void Identity(TCommandContext& ctx, const std::string& value)
{
    if (ctx.cmd.kind == TCmdKind::Exec)
        ctx.reply.Info(value);
    else if (ctx.cmd.kind != TCmdKind::Test)
        ctx.reply.Error();
}

}  // namespace

void RegisterIdentityCommands(TCommandRegistry& r)
{
    // Each lambda reads the profile when the command runs, and the +C name and its V.25ter twin
    // share one handler, so both forms always answer alike.
    auto maker = [](TCommandContext& ctx) { Identity(ctx, ctx.device.Profile().manufacturer); };
    auto model = [](TCommandContext& ctx) { Identity(ctx, ctx.device.Profile().model); };
    auto revision = [](TCommandContext& ctx) { Identity(ctx, ctx.device.Profile().revision); };
    auto serial = [](TCommandContext& ctx) { Identity(ctx, ctx.device.Profile().imei); };
    r.Add("+CGMI", maker);
    r.Add("+GMI", maker);
    r.Add("+CGMM", model);
    r.Add("+GMM", model);
    r.Add("+CGMR", revision);
    r.Add("+GMR", revision);
    r.Add("+CGSN", serial);
    r.Add("+GSN", serial);
    r.Add("+CIMI", [](TCommandContext& ctx) {
        if (ctx.cmd.kind == TCmdKind::Test)
            return;
        if (ctx.cmd.kind != TCmdKind::Exec) {
            ctx.reply.Error();
            return;
        }
        // A nonzero card error is passed on as its +CME number, so the IMSI is given only while
        // SimError reports zero.
        if (const int err = ctx.device.SimError())
            ctx.reply.Cme(err);
        else
            ctx.reply.Info(ctx.device.Profile().imsi);
    });
    r.Add("+CSCS", [](TCommandContext& ctx) {
        const std::string& test = ctx.device.Profile().cscsTest;
        if (AbsentOrTest(ctx, test))
            return;
        switch (ctx.cmd.kind) {
        case TCmdKind::Test: break;  // answered above
        case TCmdKind::Read: ctx.reply.Info("+CSCS: " + Quote(ctx.device.charset)); break;
        case TCmdKind::Set: {
            std::vector<std::string> items;
            if (!Params(ctx, items))
                return;
            // The allowed names come from the quoted names in the profile's test answer and are
            // compared without regard to case; a second parameter makes every comparison fail, so
            // it ends in ERROR.
            for (const std::string& name : QuotedNames(test))
                if (UpperAscii(name) == UpperAscii(items[0]) && items.size() == 1) {
                    // The profile's own spelling is stored, so "ucs2" set against a list holding
                    // "UCS2" reads back as "UCS2".
                    ctx.device.charset = name;
                    return;
                }
            ctx.reply.Error();
            break;
        }
        case TCmdKind::Exec: ctx.reply.Error(); break;
        }
    });
}

}  // namespace ModemSim
