/*
 * Looks up a fixed UTF-8 table by linear search, so the first entry would win if an id were listed
 * twice.
 */
#include "res/string_table.h"

#include "res/resource_ids.h"

namespace {

struct StringResource {
    int id;
    const char* text;
};

constexpr StringResource kStrings[] = {
    {IDR_MAINFRAME, "QelCorvane"},      // the frame's title
    {AFX_IDS_APP_TITLE, "QelCorvane"},  // the application name
};

} // namespace

QString LoadResourceString(int id)
{
    for (const StringResource& entry : kStrings) {
        if (entry.id == id)
            return QString::fromUtf8(entry.text);
    }
    return {};
}
