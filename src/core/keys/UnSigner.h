#pragma once
// The signature remover: an unsigned copy of a key, every signature byte
// set to zero, written to a new file. The source key is never changed.
//
// The desktop program runs the whole dialog (help question, pickers); the
// command-line tool calls UnSignKeyFile with a target it was given.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keys/KeyReader.h"
#include "shared/UserInterface.h"

namespace vostrel {

enum class UnSignResult {
  Refused,  // nothing was written: not a key, unknown format, the user said no, a bad target
  Written,  // the unsigned copy is in place
  Failed,   // writing failed; whatever was at the target before is still there
};

// bytes with positions first..last (1-based, inclusive) replaced by fill;
// nothing when last < first, first <= 0 or last > the length.
std::optional<std::vector<std::uint8_t>> FillRange(std::span<const std::uint8_t> bytes, std::int64_t first,
                                                   std::int64_t last, std::uint8_t fill);

// The key's bytes with the signature bytes of both blocks zeroed; the
// markers and endings stay, the length is the same. Nothing when the
// blocks are not where they must be.
std::optional<std::vector<std::uint8_t>> ZeroSignatures(std::span<const std::uint8_t> bytes);

// The first question of the command. On Yes the help opens at the page on
// unsigned copies and the command ends there, without a copy: answers true.
// On No the command goes on to pick a key: answers false.
bool OfferUnSignHelp(UserInterface& ui);

// Reads the key and decides whether to go on: refuses a file that is no key
// and a key of unknown format (each with its message), and otherwise shows
// the key's short report and asks. Leaves the key in the current record.
bool ConfirmUnSign(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key);

// "UnSigned_" + the new file name of the current key.
std::string ProposedUnSignedName(const KeyReader& reader);

// From a chosen key to the written copy: confirm, zero the signatures, ask
// for the target (chooseTarget gets the proposed file name and answers an
// empty path to cancel; it is asked again after naming the key itself),
// write through a temporary file, report.
using UnSignTargetChooser = std::function<std::filesystem::path(const std::string& proposedName)>;
UnSignResult UnSignChosenKey(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key,
                             const UnSignTargetChooser& chooseTarget);

// The whole command "Удалить подпись...": the help question (Yes opens the
// help and ends the command before any picker), then chooseKey (an empty
// path cancels) and the copy as UnSignChosenKey makes it.
using UnSignKeyChooser = std::function<std::filesystem::path()>;
UnSignResult UnSignKey(KeyReader& reader, UserInterface& ui, const UnSignKeyChooser& chooseKey,
                       const UnSignTargetChooser& chooseTarget);

// The same with one fixed target: a target naming the key is refused.
UnSignResult UnSignKeyFile(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key,
                           const std::filesystem::path& target);

}  // namespace vostrel
