// VTixSMSList: the storages and the work queues the SMS handler takes its
// next read, delete and write from; loading PDUs read from the device.
#include <exception>

#include "sms/sms_list.h"

namespace {

const char* const kProgramStorage = VTixSMSList::ProgramStorage;

}  // namespace

// ---- Storages ----------------------------------------------------------------

VTixSMSStorage* VTixSMSList::storageDoesExist(const std::string& name)
{
    // An empty name returns null before any lookup, so callers that pass their storage without
    // checking it, such as getWantedReads and getWantedDelete, make nothing for an empty one.
    if (name.empty())
        return nullptr;
    if (VTixSMSStorage* storage = getStorageByName(name))
        return storage;
    // The new storage is appended, so getStorage positions follow creation order; the change count
    // is bumped before OnStorageChange runs, so a callback that reads the work queues already sees
    // the new count.
    storages_.push_back(std::make_unique<VTixSMSStorage>(this, name));
    ++changeCount_;
    if (OnStorageChange)
        OnStorageChange(this, name, vtioAdd);
    return storages_.back().get();
}

VTixSMSStorage* VTixSMSList::getStorageByName(const std::string& name) const
{
    for (const auto& storage : storages_)
        if (storage->GetName() == name)
            return storage.get();
    return nullptr;
}

VTixSMSStorage* VTixSMSList::getStorage(int position) const
{
    // Any position out of range, negatives included, gives null rather than failing.
    return position >= 0 && position < int(storages_.size()) ? storages_[size_t(position)].get()
                                                             : nullptr;
}

void VTixSMSList::invalidateStorage(const std::string& name)
{
    // Unknown names are ignored; clearing FirstRead makes getWantedReads offer the storage for a
    // whole listing again.
    if (VTixSMSStorage* storage = getStorageByName(name))
        storage->SetFirstRead(false);
}

void VTixSMSList::clearStorages()
{
    while (!storages_.empty()) {
        // The name is copied, not referenced, because the callback may remove or replace the last
        // storage.
        const std::string name = storages_.back()->GetName();
        if (OnStorageChange)
            OnStorageChange(this, name, vtioRemove);
        // The callback may have cleared the storages itself.
        if (!storages_.empty() && storages_.back()->GetName() == name)
            storages_.pop_back();
        // Bumped once per turn, whether this loop or the callback took the storage out.
        ++changeCount_;
    }
}

// ---- Reads ----------------------------------------------------------------------

VTixSMSRecord* VTixSMSList::wantRead(const std::string& storage, int index)
{
    VTixSMSRecord* sms = smsDoesExist(storage, index);
    // State Unknown is what puts the record in the read queue: unknownIn counts only Unknown
    // records.
    sms->SetState(VTixSMS_state_Unknown);
    return sms;
}

int VTixSMSList::unknownIn(const std::string& storage, std::string* elsewhere, int& first) const
{
    int found = 0;
    first = -1;
    for (const auto& sms : records_) {
        // A copy whose place is not known yet (a negative index) waits for
        // its memory's listing.
        if (sms->GetState() != VTixSMS_state_Unknown || sms->GetStorage() == kProgramStorage || sms->GetIndex() < 0)
            continue;
        if (sms->GetStorage() == storage) {
            // Only the first match sets `first`, so it is the earliest record in creation order,
            // not the lowest index.
            if (found++ == 0)
                first = sms->GetIndex();
            // Callers only tell none, one and more than one apart; after this break, later records
            // are not looked at for `elsewhere` either.
            if (found > 1)
                break;
        } else if (elsewhere && elsewhere->empty())
            *elsewhere = sms->GetStorage();
    }
    return found;
}

bool VTixSMSList::getWantedReads(std::string& storage, int& index, bool anyStorage)
{
    bool whole = false;
    const bool wanted = getWantedReads(storage, index, anyStorage, whole);
    // This form reports a listing as index 0; the four-argument form leaves index -1 with `whole`
    // true.
    if (whole)
        index = 0;
    return wanted;
}

bool VTixSMSList::getWantedReads(std::string& storage, int& index, bool anyStorage, bool& whole)
{
    index = -1;
    whole = false;
    if (!storage.empty()) {
        // Asking for a storage's reads makes that storage when absent; one whose FirstRead is
        // false is listed as a whole before any single message is read.
        const VTixSMSStorage* named = storageDoesExist(storage);
        if (named && !named->GetFirstRead()) {
            whole = true;
            return true;
        }
    }
    // With anyStorage the first unlisted device storage in creation order is chosen and its name
    // handed back; "PC" is skipped because it is not on the device.
    if (anyStorage)
        for (const auto& st : storages_)
            if (st->GetName() != kProgramStorage && !st->GetFirstRead()) {
                storage = st->GetName();
                whole = true;
                return true;
            }
    // One message is read, two or more are listed with their storage.
    std::string elsewhere;
    int first = -1;
    int found = unknownIn(storage, &elsewhere, first);
    // Example: nothing Unknown in "SM" but some in "ME". With an empty storage, "ME" is taken and
    // counted again. With storage "SM", the second count gives 0, so the result is true with index
    // -1 and whole false.
    if (found == 0 && !elsewhere.empty()) {
        if (storage.empty())
            storage = elsewhere;
        found = unknownIn(storage, nullptr, first);
        whole = found > 1;
        index = found == 1 ? first : -1;
        return true;
    }
    // Example: Unknown records at 5 and 7 give whole true and index -1; one at 5 alone gives index
    // 5.
    whole = found > 1;
    index = found == 1 ? first : -1;
    return found > 0;
}

// ---- Deletes --------------------------------------------------------------------

bool VTixSMSList::wantDelete(VTixSMSRecord* sms)
{
    if (!sms)
        return false;
    if (sms->GetPartCount() > 0) {
        // Parts are asked last first; the whole record reports false even when some parts were
        // deleted at once.
        for (int i = sms->GetPartCount() - 1; i >= 0; --i)
            wantDelete(sms->GetPart(i));
        return false;
    }
    if (sms->GetStorage() == kProgramStorage) {
        // A program message has no copy on the device, so it is removed without a device command;
        // sms must not be used after this.
        messageDeleted(sms);
        return true;
    }
    // Device records wait in state Deleting until getWantedDelete hands them out.
    sms->SetState(VTixSMS_state_Deleting);
    return false;
}

bool VTixSMSList::getWantedDelete(std::string& storage, int& index)
{
    storageDoesExist(storage);
    const VTixSMSRecord* other = nullptr;
    for (const auto& sms : records_) {
        if (sms->GetPartCount() > 0 || sms->GetState() != VTixSMS_state_Deleting)
            continue;
        if (sms->GetStorage() == storage) {
            // The first Deleting record in creation order whose index is above the given one wins.
            // Example: records at 3 then 5 and index 0 give 3; asking again with 3 gives 5.
            if (sms->GetIndex() > index) {
                index = sms->GetIndex();
                return true;
            }
        } else if (!other)
            other = sms.get();
    }
    // Another storage is offered only when the caller starts afresh with an index below 1; both
    // outputs are then overwritten.
    if (other && index < 1) {
        storage = other->GetStorage();
        index = other->GetIndex();
        return true;
    }
    return false;
}

// ---- Writes ---------------------------------------------------------------------

bool VTixSMSList::getWantedWrite(VTixSMSRecord*& sms, std::string& storage, bool& isWrite)
{
    // Records of the named storage first, then any.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& r : records_) {
            // Parents with parts are skipped; pass 0 looks only at the named storage, pass 1 at
            // every record.
            if (r->GetPartCount() > 0 || (pass == 0 && r->GetStorage() != storage))
                continue;
            for (int i = 0; i < r->getWantedOperationCount(); ++i) {
                std::string destination;
                VTixSMSOperation operation = VTixSMSOperation_NoOp;
                r->getWantedOperation(i, destination, operation);
                // The first Write or Send in the record's queue wins; other operations are passed
                // over.
                if (operation == VTixSMSOperation_Write || operation == VTixSMSOperation_Send) {
                    sms = r.get();
                    // `storage` now holds the entry's destination, not the record's own storage.
                    storage = destination;
                    isWrite = operation == VTixSMSOperation_Write;
                    return true;
                }
            }
        }
    return false;
}

VTixSMSRecord* VTixSMSList::getSMSbyPDU(const std::string& hex, const std::string& where,
                                        bool wanting, bool send)
{
    VTixSMSRecord* match = nullptr;
    for (const auto& r : records_) {
        if (r->GetPartCount() > 0)
            continue;
        if (wanting && !r->wantsAnyOperation())
            continue;
        if (wanting && send && !r->getWantsOperation(where, VTixSMSOperation_Send))
            continue;
        try {
            // The PDU is built from the record's current fields before it is compared; a record
            // whose build throws is skipped.
            r->create1part();
        } catch (const std::exception&) {
            continue;  // a record that cannot be built matches nothing
        }
        if (r->GetPDUText() != hex)
            continue;
        // With wanting and send the first match is returned whatever its storage; otherwise a
        // match in `where` ends the search and any other match is remembered, a later one
        // replacing an earlier.
        if ((wanting && send) || r->GetStorage() == where)
            return r.get();
        match = r.get();
    }
    return match;
}

// ---- PDUs read from the device -----------------------------------------------------

bool VTixSMSList::setPDUtext(const std::string& storage, int index, int, const std::string& pdu,
                             bool withoutSCA)
{
    VTixSMSRecord* sms = smsDoesExist(storage, index);
    sms->SetPDUFormat(withoutSCA ? VTixSMS_pduFmtWoutSCA : VTixSMS_pduFmtWithSCA);
    sms->SetPDUText(pdu);
    // No octets (no hex, or none at all) are no message either.
    if (sms->GetPDUCount() == 0)
        sms->SetState(VTixSMS_state_ReadFailed);
    // Also catches a record that was already ReadFailed for any other reason.
    if (sms->GetState() == VTixSMS_state_ReadFailed)
        return false;
    try {
        // Building the message again from the loaded octets checks that they can be written back.
        sms->create1part();
    } catch (const std::exception&) {
        // Octets the builder cannot write again are no message either.
        sms->SetState(VTixSMS_state_ReadFailed);
        return false;
    }
    // The result is whatever refreshFields reports.
    return sms->refreshFields();
}
