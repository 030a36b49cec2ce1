#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Whether a file about to be written is one being read: links and other names
// of an input must not make a conversion write over it.

/// Whether both paths name one existing file (the same device and inode,
/// symbolic links followed). False when either does not exist.
[[nodiscard]] bool IsSameFile(const std::wstring& a, const std::wstring& b);

/// The first output that is the same file as one of the inputs, or null when
/// none is. An output that does not exist yet is none, and costs one look.
[[nodiscard]] const std::wstring* OutputThatIsAnInput(std::initializer_list<const std::wstring*> outputs,
                                                      std::initializer_list<const std::wstring*> inputs);
[[nodiscard]] const std::wstring* OutputThatIsAnInput(const std::vector<std::wstring>& outputs,
                                                      const std::vector<std::wstring>& inputs);

/// What a path names, so that two spellings of one file compare equal: the
/// file a symbolic link leads to, its folder resolved ("./", "//", "..",
/// links) with its name, and, for a file that exists, its device and inode.
struct FileIdentity {
    std::string place;   // the resolved folder, "/", the name
    std::string inode;   // "device:inode" of an existing file; empty for a new one
};
[[nodiscard]] FileIdentity IdentityOf(const std::wstring& path);

/// IdentityOf for the many files of a batch, each folder (as spelled)
/// resolved once.
class FileIdentities {
public:
    [[nodiscard]] FileIdentity Of(const std::wstring& path);

private:
    std::map<std::string, std::string> m_folders;  // a folder as spelled: resolved
};

/// The outputs of a batch, each claimed by the input it is written from, so
/// that no batch writes one file twice however its name is spelled.
class BatchOutputs {
public:
    /// Null, claiming output (as Look found it) for input, when no other input
    /// of the batch has claimed it; else the input that has.
    [[nodiscard]] const std::wstring* Claim(const std::wstring& input, const FileIdentity& output);
    /// What an output names now: the identity Claim takes.
    [[nodiscard]] FileIdentity Look(const std::wstring& output);
    /// Gives up the claims of an input whose work failed before it wrote.
    void Release(const std::wstring& input);
    /// Whether a file of that identity (IdentityOf, looked at any time
    /// before) is an output claimed so far.
    [[nodiscard]] bool Claimed(const FileIdentity& identity) const;

private:
    std::map<std::string, std::wstring> m_claims;  // a place or an inode: the input that claimed it
    FileIdentities m_identities;
};

/// "the output b is written from a in this batch already; convert it on its own"
std::wstring OutputClaimedMessage(const std::wstring& output, const std::wstring& claimant);
