/*
 * Runs one request on a connection of its own and reports how far it got. The command text serves
 * both as the header sent and as the local file name. *file is set only once the folder is ready,
 * so both early returns leave it untouched.
 */
#include "exchange/XchgStepView.h"

StepDownload ReceiveStepFile(CXchgTransport& transport, IXchgStepView& view, int step, wchar_t command,
                             const SYSTEMTIME& stamp, std::wstring* file) {
    view.SetStep(step);
    if (!transport.Connect()) {
        view.ShowConnectionFailure();
        return StepDownload::kNoConnection;
    }
    const std::wstring folder = view.ReadyDownloadFolder();
    if (folder.empty()) {
        transport.CloseSocket();
        return StepDownload::kNoFolder;
    }
    transport.m_header = transport.MakeCommand(command, stamp);
    transport.m_localFile = folder + transport.m_header;
    *file = transport.m_localFile;
    const bool arrived = transport.ReceiveFile(false, false);
    transport.Disconnect();
    return arrived ? StepDownload::kArrived : StepDownload::kFailed;
}
