/*
 * Carries routed messages to thread queues. RouteMessage hands a message for this process straight
 * to DeliverLocally, and one for another process to the socket as one fixed-size datagram. That
 * datagram's handler, OnDatagram, checks it, drops messages that only mean something in their own
 * process, then delivers it the same way. A Send that reaches no window is answered with 0 through
 * RouteReply, and a datagram that reaches no queue ends its clock hold.
 */
#include "platform/message_route.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/local_socket.h"
#include "platform/process_windows.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// False when the window is unknown in this process or its thread's queue is closed (Push fails
// once the owning thread has ended).
bool PushToWindow(const RoutedMessage& m, QueueItemKind kind, const ReplyRoute& reply = {}) {
    const auto window = ProcessWindows::Instance().Find(m.hwnd);
    if (!window) return false;
    QueueItem item;
    item.kind = kind;
    item.msg = MSG{m.hwnd, m.message, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam)};
    item.reply = reply;
    item.clockHold = m.clockHold;
    return window->queue->Push(item);
}

bool DeliverLocally(const RoutedMessage& m) {
    switch (m.kind) {
        case RouteKind::Post:
            return PushToWindow(m, QueueItemKind::Posted);
        // A thread message keeps the default Posted kind and a null hwnd; it fails when no queue
        // of targetTid is known here.
        case RouteKind::PostThread: {
            const auto queue = ProcessWindows::Instance().QueueOfThread(m.targetTid);
            QueueItem item;
            item.msg =
                MSG{0, m.message, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam)};
            item.clockHold = m.clockHold;
            return queue != nullptr && queue->Push(item);
        }
        case RouteKind::Send: {
            const ReplyRoute reply{m.replyPid, m.replyTid, m.requestId};
            if (PushToWindow(m, QueueItemKind::Sent, reply)) return true;
            // Answering 0 keeps the sender's request from waiting for a reply that no window will
            // give.
            RouteReply(reply, 0);  // the window is gone: nobody will answer
            return false;
        }
        case RouteKind::Reply: {
            const auto queue = ProcessWindows::Instance().QueueOfThread(m.targetTid);
            if (queue != nullptr) queue->PushReply(m.requestId, static_cast<LRESULT>(m.result));
            return queue != nullptr;
        }
        case RouteKind::Show:
            return PushToWindow(m, QueueItemKind::ShowRequest);
        case RouteKind::Foreground:
            return PushToWindow(m, QueueItemKind::ForegroundRequest);
    }
    // Reached only by a kind value outside the enum, for example from a malformed datagram.
    return false;
}

// A message from another process that only means something in the process that made it: its
// pointers would be followed here, or it would end a window's life.
bool DropsForeign(const RoutedMessage& m) {
    const bool carriesMessage =
        m.kind == RouteKind::Post || m.kind == RouteKind::PostThread || m.kind == RouteKind::Send;
    if (!carriesMessage || !IsProcessLocalMessage(m.message)) return false;
    char line[160];
    std::snprintf(line, sizeof line,
                  "orvandel: message 0x%04X from another process to window %08X, thread %u "
                  "dropped: it is delivered only within its own process",
                  m.message, m.hwnd, m.targetTid);
    OutputDebugStringW(Utf8ToWide(line));
    // A dropped Send is answered with 0, as DeliverLocally does when the window is gone.
    if (m.kind == RouteKind::Send) RouteReply(ReplyRoute{m.replyPid, m.replyTid, m.requestId}, 0);
    return true;
}

// Datagrams come from other processes only: this process delivers its own messages directly.
void OnDatagram(std::span<const std::byte> bytes) {
    RoutedMessage m;
    // A datagram that is not exactly sizeof(RoutedMessage) (64) bytes or lacks kMagic is ignored
    // outright, and its clock hold is not ended.
    if (bytes.size() != sizeof m) return;
    std::memcpy(&m, bytes.data(), sizeof m);
    if (m.magic != RoutedMessage::kMagic) return;
    // A message that does not reach a queue holds the clock no longer.
    if (DropsForeign(m) || !DeliverLocally(m)) Clock::Instance().EndHold(m.clockHold);
}

LocalSocket& Socket() {
    return LocalSocket::Instance(OnDatagram);
}

}  // namespace

void EnsureReachable() {
    Socket();
}

bool RouteMessage(DWORD pid, const RoutedMessage& message) {
    // A message for this process never becomes a datagram, which is why OnDatagram only sees other
    // processes' messages.
    if (pid == static_cast<DWORD>(::getpid())) return DeliverLocally(message);
    return Socket().SendTo(pid, std::as_bytes(std::span(&message, 1)));
}

// A Reply has no hwnd: targetTid picks the waiting thread's queue, where PushReply files the
// result under requestId. For example, route {pid 42, tid 7, request 3} with result 1 reaches
// thread 7 of process 42 as reply 1 to request 3. A failed delivery is ignored.
void RouteReply(const ReplyRoute& route, LRESULT result) {
    RoutedMessage m;
    m.kind = RouteKind::Reply;
    m.targetTid = route.tid;
    m.requestId = route.requestId;
    m.result = result;
    RouteMessage(route.pid, m);
}

}  // namespace platform
