// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// What the program says when the scripted EDL Output dialog could not be answered.
#include "cli/dialog_outcome_message.h"

#include "cli/dialog_actions.h"

namespace cli {

namespace {

// Turns a failed dialog outcome into one line for the user. DialogFailureMessage picks the stage
// that failed; for a refused action it puts the option's name in front and asks Refusal for the
// reason, which in turn asks Why when the control was greyed. The control ids are those the script
// was built with, so a greyed box can be explained by the option that leads to it.
std::string Why(const host::DialogAction& action, int frameRate) {
    switch (action.control) {
        case kDropFrameControl:
            return "the Drop Frame box is greyed: drop-frame time code exists only at 30 fps, "
                   "and this timeline runs at " +
                   std::to_string(frameRate) + " fps";
        case kBrollSeparateControl:
            return "the \"B-roll in separate file\" box is greyed while Create B-roll is off "
                   "(add --broll)";
        default:
            return "the control is greyed";
    }
}

std::string Refusal(const host::DialogOutcome& outcome, int frameRate) {
    const host::DialogAction& action = outcome.failedAction;
    switch (outcome.refusal) {
        case host::UserAction::Greyed:
            return Why(action, frameRate);
        case host::UserAction::NoSuchItem:
            return "the dialog's list has no item \"" + action.text + "\"";
        case host::UserAction::Shortened:
            return "the dialog takes at most 255 characters";
        case host::UserAction::NoSuchControl:
            return "the dialog has no control " + std::to_string(action.control);
        default:
            return "the dialog had already ended";
    }
}

}  // namespace

std::string DialogFailureMessage(const host::DialogOutcome& outcome, const ExportOptions& options,
                                 int frameRate) {
    using Failure = host::DialogOutcome::Failure;
    // Tested first, because a dialog that was never made has no failed action to describe.
    if (!outcome.ran) {
        return "ex-sony: the module's EDL Output dialog could not be made";
    }
    switch (outcome.failure) {
        case Failure::ActionRefused:
            // The origin is the option that queued the action, so --drop-frame on a 25 fps
            // timeline reads "ex-sony: --drop-frame: the Drop Frame box is greyed: ...".
            return "ex-sony: " + outcome.failedAction.origin + ": " + Refusal(outcome, frameRate);
        case Failure::OkRefused:
            return "ex-sony: " +
                   (options.title ? "--title \"" + *options.title + "\""
                                  : std::string("the title proposed from the timeline's name")) +
                   ": the dialog refuses a title with double-byte characters";
        case Failure::StayedOpen:
            return "ex-sony: the EDL Output dialog was not confirmed";
        // A dialog that ran without a failure gives an empty message.
        case Failure::None:
            break;
    }
    return "";
}

}  // namespace cli
