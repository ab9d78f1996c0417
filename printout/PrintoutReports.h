// The reports of the patient printout as data: "Ficha Clínica", "Tratamentos", "Plano de Tratamento"
// and the chart pictures.
#pragma once

#include "printing/Report.h"

namespace printout {

// What every report of the printout prints in its frame.
struct PrintoutFrame {
    QString clinicName;  // NOMEE of the clinic
    QString patientName; // NOME of the current patient
    QDate today;
    QString alerts; // the patient's medical alerts in one line (MedicalAlerts.h); empty without any
};

// The identification, the medical history (when includeClinical, headed by the frame's medical alerts)
// and the observations of the patients of the source (the current patient alone), A4 portrait.
printing::Report clinicalFileReport(const PrintoutFrame& frame, printing::RecordSource& patients, bool includeClinical);
// Two-line rows of treatments (BDTR) or plan rows (KLVP) on pages of pageSize millimetres.
printing::Report treatmentsReport(const PrintoutFrame& frame, printing::RecordSource& treatments,
                                  const QSizeF& pageSize);
printing::Report planReport(const PrintoutFrame& frame, printing::RecordSource& plans, const QSizeF& pageSize);

// The six chart pictures, read from their files in folder, and the legend, on one A4 page. With a chart
// day, the page says that the pictures show the mouth as it was then.
printing::Report chartPicturesReport(const QString& patientName, const QString& folder, const QDate& today,
                                     const QDate& chartDay = {});

// The page of the treatments and plan reports: LARGP × ALTP, or 210 × 150 where empty.
QSizeF listPageSize(const QVariant& largp, const QVariant& altp);

} // namespace printout
