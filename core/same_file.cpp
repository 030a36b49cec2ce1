/*
 * Decides whether differently spelled paths lead to one file, by comparing device and inode
 * numbers and, for files that may not exist yet, a resolved folder plus name. The direct checks
 * stat both sides and compare. The batch path goes through IdentityIn, which follows links by hand
 * and builds the identity; BatchOutputs then stores its parts as map keys owned by an input.
 * Callers look first, then claim with that identity, and release when the input's work fails.
 */
#include "core/same_file.h"

#include "core/text_encoding.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The inode comparison runs only when both stat calls succeed, so a missing file never matches
// through its zeroed struct.
bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(WideToPathBytes(a).c_str(), &first) == 0 && ::stat(WideToPathBytes(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

/// The device and inode of an existing file, links followed.
bool FileAt(const std::wstring& path, struct stat& status)
{
    return ::stat(WideToPathBytes(path).c_str(), &status) == 0;
}

// Path turns an element into a reference to its string, which lets one loop serve lists of
// pointers and vectors of strings. The result points at the caller's own string and lives only as
// long as that does.
template <class Outputs, class Inputs, class Path>
const std::wstring* FirstOutputThatIsAnInput(const Outputs& outputs, const Inputs& inputs, Path path)
{
    for (const auto& output : outputs) {
        struct stat written {};
        // An output that can't be looked up skips the inner loop, so no input is examined for it.
        if (!FileAt(path(output), written))
            continue;
        for (const auto& input : inputs) {
            struct stat read {};
            if (FileAt(path(input), read) && read.st_dev == written.st_dev && read.st_ino == written.st_ino)
                return &path(output);
        }
    }
    return nullptr;
}

} // namespace

const std::wstring* OutputThatIsAnInput(std::initializer_list<const std::wstring*> outputs,
                                        std::initializer_list<const std::wstring*> inputs)
{
    // The explicit reference return type matters: a deduced one would yield a temporary copy whose
    // address can't be taken. The listed pointers must not be null.
    return FirstOutputThatIsAnInput(outputs, inputs, [](const std::wstring* path) -> const std::wstring& {
        return *path;
    });
}

const std::wstring* OutputThatIsAnInput(const std::vector<std::wstring>& outputs,
                                        const std::vector<std::wstring>& inputs)
{
    return FirstOutputThatIsAnInput(outputs, inputs, [](const std::wstring& path) -> const std::wstring& {
        return path;
    });
}

namespace {

/// The folder of a path, resolved, or the folder as written when it cannot be.
std::string ResolvedFolder(const std::string& folder)
{
    // With a null buffer realpath allocates the result by malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.empty() ? "." : folder.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : folder;
}

/// Where a link leads, relative links taken from the link's folder.
std::string LinkTarget(const std::string& link)
{
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return link;
    std::string resolved(target, static_cast<std::size_t>(length));
    if (resolved.front() == '/')
        return resolved;
    const std::size_t slash = link.rfind('/');
    // A relative target replaces the link's last component: "/a/link" leading to "../b" becomes
    // "/a/../b".
    return slash == std::string::npos ? resolved : link.substr(0, slash + 1) + resolved;
}

} // namespace

namespace {

/// IdentityOf with the resolved folders kept in folders (the folder as
/// spelled: its resolution), when given: a batch of a thousand outputs into
/// one folder resolves it once.
FileIdentity IdentityIn(const std::wstring& path, std::map<std::string, std::string>* folders)
{
    std::string bytes = WideToPathBytes(path);
    // A link, even one to a file yet to be written, names where it leads.
    struct stat status {};
    int depth = 0;
    bool looked = false;  // status is the file's own: it exists and is no link
    // The bound ends a cycle of links, which would otherwise be followed forever.
    for (; depth < 40; ++depth) {
        if (::lstat(bytes.c_str(), &status) != 0)
            break;
        if (!S_ISLNK(status.st_mode)) {
            looked = true;
            break;
        }
        bytes = LinkTarget(bytes);
    }
    // errno is still the one from the failed lstat here; any call placed before this line could
    // overwrite it. A file known to be missing is spared the second stat below.
    const bool missing = !looked && depth < 40 && errno == ENOENT;
    FileIdentity identity;
    const std::size_t slash = bytes.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : bytes.substr(0, slash + 1);
    std::string resolved;
    if (folders == nullptr) {
        resolved = ResolvedFolder(folder);
    } else {
        auto known = folders->find(folder);
        // The cached answer presumes that the working directory and the folder's links stay as
        // they are while the map lives.
        if (known == folders->end())
            known = folders->emplace(folder, ResolvedFolder(folder)).first;
        resolved = known->second;
    }
    // "./out.txt" in a working directory "/work" gives "/work/out.txt", the same as plain
    // "out.txt".
    identity.place = resolved + "/" + (slash == std::string::npos ? bytes : bytes.substr(slash + 1));
    if (looked || (!missing && ::stat(bytes.c_str(), &status) == 0))
        identity.inode = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    return identity;
}

} // namespace

FileIdentity IdentityOf(const std::wstring& path)
{
    return IdentityIn(path, nullptr);
}

FileIdentity FileIdentities::Of(const std::wstring& path)
{
    return IdentityIn(path, &m_folders);
}

FileIdentity BatchOutputs::Look(const std::wstring& output) { return m_identities.Of(output); }

const std::wstring* BatchOutputs::Claim(const std::wstring& input, const FileIdentity& identity)
{
    // The prefixes keep places and inodes apart in one map. A new file has no inode, so its second
    // key stays empty and is skipped.
    const std::string keys[] = {"place " + identity.place, identity.inode.empty() ? "" : "inode " + identity.inode};
    // Both keys are checked before either is stored, so a refused claim leaves nothing behind. An
    // input meeting its own earlier claim passes.
    for (const std::string& key : keys) {
        if (key.empty())
            continue;
        const auto found = m_claims.find(key);
        // The returned pointer refers to the map's own value, and holds until that claimant is
        // released.
        if (found != m_claims.end() && found->second != input)
            return &found->second;
    }
    for (const std::string& key : keys)
        if (!key.empty())
            m_claims.emplace(key, input);
    return nullptr;
}

bool BatchOutputs::Claimed(const FileIdentity& identity) const
{
    // Either key suffices: the inode catches a hard link whose place differs.
    return m_claims.contains("place " + identity.place) ||
           (!identity.inode.empty() && m_claims.contains("inode " + identity.inode));
}

void BatchOutputs::Release(const std::wstring& input)
{
    std::erase_if(m_claims, [&input](const auto& claim) { return claim.second == input; });
}

std::wstring OutputClaimedMessage(const std::wstring& output, const std::wstring& claimant)
{
    return L"the output " + output + L" is written from " + claimant + L" in this batch already; convert it on its own";
}
