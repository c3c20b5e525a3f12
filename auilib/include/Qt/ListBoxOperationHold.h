// Keeps a list box's implementation alive across an operation whose
// notifications may drop the control; the last reference then goes the way
// EmissionHold lets it (after the widget's code on the stack has returned).
// Every operation but an add at the end finds the rows added so far in the
// table. The changes an operation makes are reported once it has made them
// all (ListBoxImpl::ChangeReportHold).
#pragma once

#include "EmissionHold.h"
#include "ListBoxImplQt.h"

#include <memory>

namespace AUILib {

struct ListBoxOperationHold {
    // streams: the operation adds rows at the end or scrolls to one, and
    // leaves the rows measured so far as they are (ListBoxQt streaming).
    explicit ListBoxOperationHold(const std::shared_ptr<ListBoxImpl>& held, bool flush = true, bool streams = false)
        : keep(held), impl(held), reports(*held)
    {
        if (flush)
            impl->FlushPending();
        if (!streams && flush)
            if (ListBoxQt* table = impl->Table())
                table->LeaveStreaming();
    }
    const EmissionHold keep;  // declared first: goes last
    const std::shared_ptr<ListBoxImpl> impl;
    const ListBoxImpl::ChangeReportHold reports;
};

} // namespace AUILib
