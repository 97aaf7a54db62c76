/*
 * Walks a device toward UCS2 one command at a time and back again. lend asks for the offered sets,
 * then the current set, then switches, and returns "" once this is settled. handOut counts a try
 * for each kind of command. onCommandSent checks whether the written line is the command handed
 * out, and onResponse then clears that kind's tries on OK or marks a refused switch on an error.
 * wayBack, wayBackAtEnd and the per-port leftInUcs2 map give the command that restores the saved
 * set, also on a later connection.
 */
#include "engine/charset_switch.h"

#include "engine/device_charset.h"
#include "engine/handler_text.h"

void VCharsetSwitch::reset()
{
    borrowers = 0;
    toRestore.clear();
    refused = false;
    for (int& t : tries)
        t = 0;
    handedOut.clear();
    handedKind = outstanding = kindNone;
}

std::string VCharsetSwitch::handOut(TKind kind, std::string command)
{
    // Tries count when a command is handed out, not when it is sent. Only an OK, reset or
    // deviceRestarted clears them.
    ++tries[kind];
    handedOut = command;
    handedKind = kind;
    return command;
}

void VCharsetSwitch::onCommandSent(std::string_view line)
{
    // Only the command handed out is its own; any other line ends the
    // wait for it (its answer will be that line's).
    const bool own = !handedOut.empty() && line.size() == handedOut.size() + 1 && line.starts_with(handedOut) &&
                     line.back() == '\r';
    // The handed-out command is forgotten after any written line, so its answer is awaited only if
    // it was the next line sent.
    outstanding = own ? handedKind : kindNone;
    handedOut.clear();
    handedKind = kindNone;
}

void VCharsetSwitch::onResponse(std::string_view line)
{
    if (outstanding == kindNone)
        return;
    if (line == "OK\r\n") {
        // Answered: the next ask or switch (around a later text) has its tries.
        tries[outstanding] = 0;
        outstanding = kindNone;
    } else if (HandlerText::IsErrorResult(line)) {
        // An error to a switch counts as a refusal only while the device charset does not report
        // UCS2.
        if (outstanding == kindSwitch && !charset.ucs2())
            refused = true;
        outstanding = kindNone;
    }
}

std::string VCharsetSwitch::askCurrent()
{
    if (!charset.currentAskable())
        return std::string();
    // After Tries asks without an OK, the device charset stops asking for its current set.
    if (tries[kindCurrent] >= Tries) {
        charset.giveUpCurrent();
        return std::string();
    }
    return handOut(kindCurrent, "AT+CSCS?");
}

std::string VCharsetSwitch::askForgotten()
{
    return charset.forgotten() ? askCurrent() : std::string();
}

std::string VCharsetSwitch::lend(TBorrower who)
{
    borrowers |= who;
    if (charset.ucs2() || refused)
        return std::string();
    // Each call returns at most one command; the borrower calls again after the answer to move on
    // to the next step.
    if (charset.offeredAskable()) {
        if (tries[kindOffered] < Tries)
            return handOut(kindOffered, "AT+CSCS=?");
        charset.giveUpOffered();
        return std::string();
    }
    if (!charset.offers("UCS2"))
        return std::string();
    // The set it is in, to go back to once nobody borrows UCS2.
    std::string ask = askCurrent();
    if (!ask.empty())
        return ask;
    // Tries switches without an OK are treated as a refusal, so lend then returns "".
    if (tries[kindSwitch] >= Tries) {
        refused = true;
        return std::string();
    }
    // Saved only once, so a later lend cannot overwrite the original set with UCS2.
    if (toRestore.empty())
        toRestore = charset.current();
    return handOut(kindSwitch, "AT+CSCS=\"UCS2\"");
}

void VCharsetSwitch::giveBack(TBorrower who)
{
    borrowers &= ~unsigned(who);
}

std::string VCharsetSwitch::wayBack()
{
    if (toRestore.empty() || borrowers != 0)
        return std::string();
    // Not known since the device may have restarted: whether it is still
    // in UCS2 is asked first.
    if (!charset.currentKnown()) {
        std::string ask = askCurrent();
        if (!ask.empty())
            return ask;
    }
    const std::string to = HandlerText::QuotableText(toRestore);
    // toRestore is cleared even when no command goes back, so at most one restore is handed out.
    const bool back = charset.ucs2() && toRestore != "UCS2" && !to.empty();
    toRestore.clear();
    return back ? handOut(kindSwitch, "AT+CSCS=\"" + to + "\"") : std::string();
}

void VCharsetSwitch::deviceRestarted()
{
    for (int& t : tries)
        t = 0;
}

void VCharsetSwitch::connectionEnded(const std::string& port)
{
    const std::string own = HandlerText::QuotableText(toRestore);
    // Kept per port; a later end on the same port overwrites the set noted before.
    if (charset.ucs2() && toRestore != "UCS2" && !own.empty())
        leftInUcs2[port] = own;
}

std::string VCharsetSwitch::wayBackOnOpening(const std::string& port)
{
    const auto left = leftInUcs2.find(port);
    if (left == leftInUcs2.end())
        return std::string();
    std::string back = "AT+CSCS=\"" + left->second + "\"";
    leftInUcs2.erase(left);
    return back;
}

std::string VCharsetSwitch::wayBackAtEnd()
{
    // Clearing the borrowers first stops wayBack from holding the restore back.
    borrowers = 0;
    return wayBack();
}
