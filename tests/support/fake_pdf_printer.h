#pragma once
// A printer that keeps the documents it was asked to print, installed for the length of a test.

#include "shared/admin_ui/pdf_printer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace zorvane::testing {

class FakePdfPrinter : public PdfPrinter {
public:
    struct Job {
        QByteArray bytes;
        QString name;
    };
    QList<Job> printed;     // in order
    bool available = true;  // what canPrint answers
    PrintOutcome answer = PrintOutcome::printed();  // what every print answers

    bool canPrint() const override { return available; }
    PrintOutcome printPdf(const QByteArray& bytes, const QString& jobName) override
    {
        printed << Job{bytes, jobName};
        return answer;
    }

    static std::shared_ptr<FakePdfPrinter> install()
    {
        auto printer = std::make_shared<FakePdfPrinter>();
        PdfPrinter::install(printer);
        return printer;
    }
};

}  // namespace zorvane::testing
