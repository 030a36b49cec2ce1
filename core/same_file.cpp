#include "core/same_file.h"

#include "core/text_encoding.h"

#include <sys/stat.h>

bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(WideToPathBytes(a).c_str(), &first) == 0 && ::stat(WideToPathBytes(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

const std::wstring* OutputThatIsAnInput(std::initializer_list<const std::wstring*> outputs,
                                        std::initializer_list<const std::wstring*> inputs)
{
    for (const std::wstring* output : outputs)
        for (const std::wstring* input : inputs)
            if (IsSameFile(*output, *input))
                return output;
    return nullptr;
}
