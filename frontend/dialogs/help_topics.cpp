/*
 * Maps a help id to a topic number by binary search over a table that is put in order while the
 * program compiles. The hand-written rows stay grouped by topic; sortedRows copies them into id
 * order, and a compile-time check rejects an id that occurs twice. HelpTopicForId searches the
 * sorted copy, so a new row may go anywhere in kRows. Nothing here changes at run time, so there
 * is no set-up call to make before a lookup.
 */
#include "frontend/dialogs/help_topics.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// One id and the topic it opens. Several ids may share a topic, but an id may stand in one row
// only.
struct HelpRow {
    std::uint32_t id;
    int topic;
};

// The two bases keep commands and dialogs with equal numbers apart: a 16-bit command id gives at
// most 0x1FFFF, just below the first dialog id. For example, cmd(57601) is 123137 and dlg(201) is
// 131273.
constexpr std::uint32_t cmd(std::uint32_t commandId) { return kCommandHelpBase + commandId; }
constexpr std::uint32_t dlg(std::uint32_t templateId) { return kDialogHelpBase + templateId; }

// Grouped by topic as the help file is; sorted by id once for the search.
constexpr HelpRow kRows[] = {
    {cmd(40609), 2254}, {cmd(40611), 2254}, {cmd(40612), 2254}, {cmd(40614), 2254},
    {dlg(239), 2254},
    {cmd(40205), 2725},
    {cmd(57634), 2799}, {cmd(57635), 2800}, {cmd(57636), 2801}, {cmd(57640), 2802},
    {cmd(57856), 2804}, {cmd(57857), 2805}, {cmd(40022), 2806}, {cmd(57860), 2809},
    {cmd(57637), 2810}, {cmd(57639), 2812}, {cmd(57644), 2813}, {cmd(57641), 2814},
    {cmd(57642), 2815}, {cmd(32779), 2816}, {cmd(57643), 2817},
    {cmd(32773), 2803}, {dlg(134), 2803},
    {cmd(57602), 2838},
    {cmd(40021), 2839}, {dlg(203), 2839},
    {cmd(57665), 2840},
    {cmd(40029), 2841}, {cmd(40030), 2841},
    {cmd(32832), 2843}, {dlg(1537), 2843},
    {cmd(32879), 2846}, {cmd(57600), 2846}, {dlg(169), 2846},
    {cmd(57601), 2847},
    {cmd(57607), 2850},
    {cmd(57609), 2851},
    {cmd(57603), 2853},
    {cmd(57604), 2854}, {dlg(1536), 2854},
    {cmd(32776), 2855},
    {cmd(32791), 2858}, {cmd(32792), 2858},
    {cmd(40049), 2861}, {cmd(40050), 2861}, {cmd(40053), 2861}, {cmd(40062), 2861},
    {dlg(1542), 2877},
    {dlg(205), 2880},
    {cmd(40026), 2885},
    {cmd(57667), 2886},
    {cmd(57669), 2889},
    {cmd(32788), 2901}, {cmd(32870), 2901}, {cmd(32871), 2901}, {cmd(32878), 2901},
    {cmd(40045), 2901},
    {dlg(201), 2915},
    {dlg(162), 2916},
    {dlg(158), 2919},
    {dlg(160), 2939},
    {cmd(40027), 2942},
    {cmd(32834), 2944}, {cmd(40018), 2944}, {cmd(40262), 2944}, {cmd(40182), 2944},
    {cmd(40217), 2944}, {cmd(40218), 2944},
    {cmd(32845), 2945}, {dlg(157), 2945},
    {cmd(40016), 2948},
    {cmd(32846), 2949},
    {cmd(40002), 2950},
    {cmd(32837), 2951},
    {cmd(32836), 2952}, {dlg(150), 2952},
    {cmd(32833), 2953},
    {cmd(32793), 2975}, {cmd(32794), 2975}, {cmd(32795), 2975}, {cmd(32796), 2975},
    {cmd(32798), 2975}, {cmd(32799), 2975}, {cmd(32800), 2975}, {cmd(32828), 2975},
    {cmd(32829), 2975}, {cmd(32830), 2975}, {cmd(40034), 2975}, {cmd(40046), 2975},
    {cmd(40188), 2975}, {cmd(40189), 2975}, {cmd(40194), 2975}, {cmd(40195), 2975},
    {cmd(40196), 2975}, {cmd(40197), 2975}, {cmd(40198), 2975}, {cmd(40199), 2975},
    {cmd(40200), 2975}, {cmd(40201), 2975},
    {cmd(32825), 2988}, {cmd(32826), 2988}, {cmd(40031), 2988},
    {cmd(40057), 2990}, {cmd(40214), 2990},
    {cmd(40056), 2991}, {cmd(40058), 2991}, {cmd(40059), 2991}, {cmd(40060), 2991},
    {dlg(211), 2992},
    {dlg(161), 3015},
    {cmd(40054), 3027}, {cmd(40055), 3027}, {cmd(40209), 3027},
    {cmd(40061), 3030}, {cmd(40064), 3030},
    {dlg(154), 3037},
    {cmd(32801), 3051}, {cmd(32802), 3051}, {cmd(32803), 3051}, {cmd(32804), 3051},
    {cmd(32805), 3051}, {cmd(32807), 3051}, {cmd(32808), 3051}, {cmd(32809), 3051},
    {cmd(32810), 3051}, {cmd(32811), 3051}, {cmd(32812), 3051}, {cmd(32813), 3051},
    {cmd(32831), 3051}, {cmd(40047), 3051}, {cmd(40065), 3051},
    {cmd(32873), 3082}, {cmd(32874), 3082}, {cmd(32875), 3082}, {cmd(32876), 3082},
    {cmd(40035), 3082}, {cmd(40036), 3082}, {cmd(40037), 3082}, {cmd(40039), 3082},
    {cmd(40040), 3082}, {cmd(40041), 3082}, {cmd(40042), 3082}, {cmd(40063), 3082},
    {cmd(40206), 3082}, {cmd(40207), 3082},
    {cmd(40212), 3104},
    {cmd(32815), 3108}, {cmd(32818), 3108}, {cmd(32827), 3108}, {cmd(32877), 3108},
    {cmd(32814), 3109}, {cmd(32816), 3109}, {cmd(32817), 3109}, {cmd(32819), 3109},
    {cmd(40044), 3109},
    {dlg(144), 3133},
    {cmd(40203), 3138},
    {dlg(1544), 3141},
    {cmd(40210), 3320},
    {cmd(32820), 3321}, {cmd(32821), 3321}, {cmd(32822), 3321}, {cmd(32823), 3321},
    {cmd(40264), 3322},
    {cmd(57649), 3338},
    {cmd(57650), 3339},
    {cmd(32842), 3340},
    {cmd(32775), 3341},
    {cmd(32843), 3344},
    {cmd(40090), 3345},
    {cmd(57651), 3346}, {cmd(57652), 3346}, {dlg(155), 3346},
};

// Taken from the table itself, so the sorted array and the loops below follow when rows are added
// or removed.
constexpr std::size_t kRowCount = std::size(kRows);

constexpr std::array<HelpRow, kRowCount> sortedRows() {
    std::array<HelpRow, kRowCount> rows{};
    for (std::size_t i = 0; i < kRowCount; ++i) rows[i] = kRows[i];
    // Orders by id alone, the same key the lookup compares. The sort runs in a constant
    // expression, which std::sort allows from C++20 on.
    std::sort(rows.begin(), rows.end(),
              [](const HelpRow& a, const HelpRow& b) { return a.id < b.id; });
    return rows;
}

constexpr std::array<HelpRow, kRowCount> kSorted = sortedRows();

// Comparing neighbours is enough because sorting has put equal ids side by side; on unsorted rows
// this test would miss duplicates.
constexpr bool idsUnique() {
    for (std::size_t i = 1; i < kRowCount; ++i)
        if (kSorted[i - 1].id == kSorted[i].id) return false;
    return true;
}
// Stops the build on a duplicate. Otherwise the topic found would depend on how std::sort, which
// is not stable, happened to order the equal rows.
static_assert(idsUnique(), "a help id maps to one topic");

}  // namespace

int HelpTopicForId(std::uint32_t helpId) {
    // Finds the first row whose id is not below helpId, or the end when every id is smaller.
    const auto it = std::lower_bound(
        kSorted.begin(), kSorted.end(), helpId,
        [](const HelpRow& row, std::uint32_t id) { return row.id < id; });
    // A hit must still be compared, since an id without a row lands on the next larger one. The id
    // for command 32774 stops at the row of 32775; the ids differ, so the result is 2835 and not
    // that row's 3341.
    if (it != kSorted.end() && it->id == helpId) return it->topic;
    return kDefaultHelpTopic;
}
