#include "frontend/dialogs/help_viewer.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/dialogs/help_topics.h"

namespace {

int lastTopic = 0;
QPointer<QMessageBox> topicBox;

}  // namespace

void HtmlHelp(QWidget* owner, const std::string& helpFile, int command, std::uintptr_t data) {
    if (command != HH_HELP_CONTEXT) return;
    lastTopic = static_cast<int>(data);
    // One window, reused: it stays modeless so that the request never blocks the engine.
    if (topicBox.isNull() || topicBox->parentWidget() != owner) {
        if (!topicBox.isNull()) topicBox->deleteLater();
        topicBox = new QMessageBox(QMessageBox::Information, QStringLiteral("Kesmo Help"), {},
                                   QMessageBox::Ok, owner);
        topicBox->setWindowModality(Qt::NonModal);
        topicBox->setAttribute(Qt::WA_DeleteOnClose);
    }
    topicBox->setText(QStringLiteral("Help topic %1").arg(lastTopic));
    topicBox->setInformativeText(QString::fromStdString(helpFile));
    topicBox->show();
}

int LastHelpTopicShown() { return lastTopic; }

void ShowHelpForId(QWidget* owner, std::uint32_t helpId) {
    CKESMOApp* app = applinks::Application();
    if (owner == nullptr && app != nullptr) owner = app->m_pMainWnd.data();
    const std::string file = app != nullptr ? app->m_strHelpFile : std::string();
    HtmlHelp(owner, file, HH_HELP_CONTEXT, static_cast<std::uintptr_t>(HelpTopicForId(helpId)));
}
