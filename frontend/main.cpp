// kesmo64: the desktop program.
#include <QApplication>

#include "frontend/app/kesmo_app.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    int rc = 1;
    {
        // The inner block destroys app before qtApp; if InitInstance fails, rc stays 1.
        CKESMOApp app;
        if (app.InitInstance(argc, argv)) rc = QApplication::exec();
    }
    return rc;
}
