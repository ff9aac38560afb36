// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Audio Follows Video: audio clips that exactly partner video clips join the video edit.
//
// A partner has the same source file, the same span and the same source offset as a video
// clip. The video event then names the audio channels too and takes the clip's gain envelope;
// the audio event leaves its track.
#include "timeline/audio_follows_video.h"

#include "editlist/edit_list.h"
#include "timeline/envelopes.h"
#include "tracks/track_list.h"

namespace {

/// Finds, for audio events in turn, the first video event whose record in is not less than
/// the audio event's. Each search resumes where the previous one stopped; because the audio
/// events of a track come in time order this walks the video list once, and when an event
/// already passed starts at or after the new record in, the search starts again from the
/// list's first event, so the answer is always the one a walk from the first event gives.
struct VideoCursor {
    EventChain* list;
    EditEvent* position;
    int32_t latestBefore;  // the latest record in among the events before `position`
    bool anyBefore;
};

void RestartAtFirst(VideoCursor* cursor) {
    cursor->position = ChainFirst(cursor->list);
    cursor->latestBefore = 0;
    cursor->anyBefore = false;
}

EditEvent* FirstStartingAtOrAfter(VideoCursor* cursor, int32_t in) {
    if (cursor->anyBefore && cursor->latestBefore >= in) {
        RestartAtFirst(cursor);
    }
    EditEvent* head = ChainHead(cursor->list);
    EditEvent* position = cursor->position;
    int64_t steps = 0;
    while (position != head && position->recordIn < in) {
        ++steps;
        if (!cursor->anyBefore || position->recordIn > cursor->latestBefore) {
            cursor->latestBefore = position->recordIn;
        }
        cursor->anyBefore = true;
        position = position->next;
    }
    CountSearchSteps(steps);
    cursor->position = position;
    return position;
}

/// A video event that shows a clip (neither filler nor black) from the same file, over the
/// same span, at the same source offset as the audio clip.
bool IsPartner(const EditEvent* video, const EditEvent* audio) {
    return video->clipRecord > 0 && video->recordOut == audio->recordOut &&
           video->sourceOffset == audio->sourceOffset && video->fileChunk == audio->fileChunk;
}

/// Folds the audio clip into its video partner and gives the audio record back.
void FoldInto(EditEvent* video, EditEvent* audio, EventChain* audioList, EditList* editList) {
    video->channels = uint16_t(video->channels + audio->channels);
    if (video->gainEnvelope == nullptr) {
        ReadGainEnvelope(audio);
        video->gainEnvelope = audio->gainEnvelope;  // none when the clip has no usable band
        audio->gainEnvelope = nullptr;
    }
    UnlinkEvent(ChainHead(audioList), audio);
    if (audio->gainEnvelope != nullptr) {
        HostDisposePointer(audio->gainEnvelope);
        audio->gainEnvelope = nullptr;
    }
    ReleaseEvent(editList, audio);
}

}  // namespace

void MergeLinkedAudio(EventChain* audioList, EventChain* videoList, EditList* editList) {
    VideoCursor cursor{videoList, nullptr, 0, false};
    RestartAtFirst(&cursor);
    EditEvent* audioHead = ChainHead(audioList);
    EditEvent* videoHead = ChainHead(videoList);
    for (EditEvent* audio = ChainFirst(audioList); audio != audioHead;) {
        EditEvent* following = audio->next;
        if (audio->clipRecord != 0) {
            const int32_t in = audio->recordIn;
            for (EditEvent* video = FirstStartingAtOrAfter(&cursor, in);
                 video != videoHead && video->recordIn == in; video = video->next) {
                if (IsPartner(video, audio)) {
                    FoldInto(video, audio, audioList, editList);
                    break;
                }
            }
        }
        audio = following;
    }
}
