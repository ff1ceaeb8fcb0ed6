// The scan of the program's own list and index, and the statuses it read,
// which tell a mark of this run from the state the mail file gave.
#include <cstddef>
#include <vector>

#include "mailbox/mailbox.h"
#include "state/state.h"

namespace {

// The statuses of the last scan that worked, entry i for message i.
std::vector<int8_t> scanStatuses;

}  // namespace

int32_t Scan() {
    int32_t result = FillList(hListBox, hMemInfo, minfo, &items);
    if (result >= 0) {
        scanStatuses.assign(1, 0);
        for (int i = 1; minfo[i].pos != 0; ++i) scanStatuses.push_back(minfo[i].status);
    }
    return result;
}

int8_t ScanStatus(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= scanStatuses.size()) return 0;
    return scanStatuses[static_cast<std::size_t>(number)];
}
