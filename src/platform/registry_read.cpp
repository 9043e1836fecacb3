/*
 * Passes registry queries to a reader held in an atomic pointer. While no reader is set, which is
 * the start state, every key and value reads as absent.
 */
#include "platform/registry_read.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<RegistryReader*> currentReader{nullptr};

}  // namespace

bool RegistryKeyExists(RegistryRoot root, const wxString& key) {
    RegistryReader* reader = currentReader.load();
    return reader != nullptr && reader->KeyExists(root, key);
}

bool ReadRegistryText(RegistryRoot root, const wxString& key, const wxString& name, RegistryText& value) {
    RegistryReader* reader = currentReader.load();
    return reader != nullptr && reader->ReadText(root, key, name, value);
}

// Answers the previous reader so a scoped replacement can restore it.
RegistryReader* SetRegistryReader(RegistryReader* reader) { return currentReader.exchange(reader); }

}  // namespace platform
