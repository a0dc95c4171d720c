// The application's entry: the engine calls it once and shows the widget it returns.
#include "../host/engine_api.h"
#include "core/session/secure_store.h"
#include "features/admin/admin_app.h"
#include "shared/admin_ui/pdf_printer.h"
#include "shared/admin_ui/url_launcher.h"
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QWidget>

#include <memory>

namespace {

// The host's launcher, reached through the messenger the host hands to the entry.
class HostUrlLauncher : public zorvane::UrlLauncher {
public:
    explicit HostUrlLauncher(zorvane::engine::Messenger* messenger) : messenger_(messenger) {}
    bool launch(const QUrl& url) override
    {
        // The address as the school signed it: the fully encoded form keeps "%20" as it came,
        // where the shown form would hand the host a blank that it refuses.
        const QString address = url.toString(QUrl::FullyEncoded);
        const QVariant answer = messenger_->invokeMethod(QString::fromLatin1(zorvane::engine::kUrlLauncherChannel),
                                                         QStringLiteral("launch"), {{QStringLiteral("url"), address}});
        return answer.toBool();
    }

private:
    zorvane::engine::Messenger* messenger_;
};

// The host's print service: the system's print dialog for a PDF document, A4 by default.
class HostPdfPrinter : public zorvane::PdfPrinter {
public:
    explicit HostPdfPrinter(zorvane::engine::Messenger* messenger) : messenger_(messenger) {}
    bool canPrint() const override
    {
        return messenger_->hasChannel(QString::fromLatin1(zorvane::engine::kPrintingChannel));
    }
    zorvane::PrintOutcome printPdf(const QByteArray& bytes, const QString& jobName) override
    {
        const QVariantMap args{{QStringLiteral("bytes"), bytes},
                               {QStringLiteral("name"), jobName},
                               {QStringLiteral("format"), QStringLiteral("A4")}};
        const QVariantMap answer = messenger_
                                       ->invokeMethod(QString::fromLatin1(zorvane::engine::kPrintingChannel),
                                                      QStringLiteral("printPdf"), args)
                                       .toMap();
        const QString outcome = answer.value(QStringLiteral("outcome")).toString();
        if (outcome == QLatin1String("printed"))
            return zorvane::PrintOutcome::printed();
        if (outcome == QLatin1String("cancelled"))
            return zorvane::PrintOutcome::cancelled();
        const QString message = answer.value(QStringLiteral("message")).toString();
        return zorvane::PrintOutcome::failure(message.isEmpty() ? QStringLiteral("The document was not printed.") : message);
    }

private:
    zorvane::engine::Messenger* messenger_;
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* zorvane_app_main(const zorvane::engine::EntryContext* context)
{
    // The command-line arguments reach the entry and are ignored.
    if (!context)
        return nullptr;
    // The fonts load on a thread of their own while the root is built and its first frame
    // drawn, neither of which draws or measures text.
    zorvane::startLoadingBundledFonts(context->assetsPath);
    if (context->messenger && context->messenger->hasChannel(QString::fromLatin1(zorvane::engine::kUrlLauncherChannel)))
        zorvane::UrlLauncher::install(std::make_shared<HostUrlLauncher>(context->messenger));
    if (context->messenger && context->messenger->hasChannel(QString::fromLatin1(zorvane::engine::kPrintingChannel)))
        zorvane::PdfPrinter::install(std::make_shared<HostPdfPrinter>(context->messenger));

    auto& theme = zorvane::AdminTheme::instance();
    theme.setBrightness(theme.platformIsDark() ? zorvane::Brightness::Dark : zorvane::Brightness::Light);
    // The first frame is the gate's spinner page, which draws with the palette alone and has
    // no text: the root puts the style sheet on, and waits for the fonts, right after it.
    theme.holdStyleSheet();
    theme.install();

    auto* root = new zorvane::AdminApp(std::make_shared<zorvane::KeychainStore>());
    // The root fills the main window, so its width is the window's width.
    new zorvane::WindowWidthTracker(root);
    // A window closed before its first frame: the loading thread ends before the application.
    QObject::connect(root, &QObject::destroyed, [] { zorvane::waitForBundledFonts(); });
    return root;
}
