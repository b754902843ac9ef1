// Reading the packed region list (see kernel/blanking.h): a walk over its
// entries in list order.
#ifndef VEXLAR_KERNEL_BLANKING_LIST_H
#define VEXLAR_KERNEL_BLANKING_LIST_H

#include <cstdint>

#include "kernel/blanking.h"
#include "kernel/state.h"

// Words of an entry of kinds 1..5 (a polygon's depend on its count).
constexpr int kShieldEntryWords[] = {0, 6, 7, 5, 7, 7};

struct ShieldEntry {
    int at = 0;           // index of the head word
    int words = 0;        // length of the entry
    int kind = 0;         // ShieldKind
    int region_class = 0; // ShieldClass
    bool active = false;  // visibility digit 0
    int id = 0;
    const int16_t *data = nullptr; // the words after head and id
};

// for (ShieldWalk w(s); w.next();) use(w.entry);
// The walk ends at shield_words_used, or early at an entry that does not
// fit in the words in use.
class ShieldWalk {
public:
    explicit ShieldWalk(const PlotState *s) : s_(s) {}
    bool next()
    {
        const int used = s_->shield_words_used < kShieldWords ? s_->shield_words_used : kShieldWords;
        if (at_ + 2 > used) return false;
        const int16_t *list = s_->shield_list;
        const int head = list[at_];
        ShieldEntry e;
        e.at = at_;
        e.kind = head / 100;
        e.region_class = head / 10 % 10;
        e.active = head % 10 == 0;
        e.id = list[at_ + 1];
        e.data = list + at_ + 2;
        if (e.kind >= SHIELD_RECTANGLE && e.kind <= SHIELD_PIE) {
            e.words = kShieldEntryWords[e.kind];
        } else if (e.kind == SHIELD_POLYGON && at_ + 3 <= used && list[at_ + 2] >= 3) {
            e.words = 3 + 2 * list[at_ + 2];
        } else {
            return false;
        }
        if (at_ + e.words > used) return false;
        at_ += e.words;
        entry = e;
        return true;
    }
    ShieldEntry entry;

private:
    const PlotState *s_;
    int at_ = 0;
};

#endif
