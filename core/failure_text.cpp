/*
 * Turns a failure into the text shown for it, testing for the specific exception types first and
 * falling back to what() for the others.
 */
#include "core/failure_text.h"

#include "core/file_error.h"
#include "core/text_encoding.h"

#include <new>

std::wstring_view MessageOrUnknown(std::wstring_view message)
{
    return message.empty() ? kUnknownError : message;
}

std::wstring FailureText(const std::exception& error)
{
    if (const auto* fileError = dynamic_cast<const qel::FileError*>(&error))
        return fileError->message();
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return L"Out of memory.";
    return PathBytesToWide(error.what());
}
