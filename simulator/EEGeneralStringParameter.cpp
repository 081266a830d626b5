/*
 * Defines the process-wide table of general string parameters and a function that appends its
 * fixed rows (code, short tab identifier, name, default value); codes 0 and 18 are boundary
 * markers with empty tab identifiers and values.
 */
#include "EEGeneralStringParameter.h"

std::vector<EEGeneralStringParameter> eGeneralStringParameter;

void voiAppendGeneralStringParameterTable(std::vector<EEGeneralStringParameter>& table) {
    // Static, so the nineteen rows are built once and each call copies them.
    static const EEGeneralStringParameter rows[] = {
        {0, "", "enuM317FirstGeneralStringParameterMinusOne", ""},
        {1, "SimID", "SimulatorID", "M317"},
        {2, "RelID", "ReleaseID", "0"},
        {3, "TarID", "TargetID", ""},
        {4, "EraID", "ResultComputationEraID", ""},
        {5, "ProjID", "ProjectID", "0"},
        {6, "Group", "GroupName", "anonymous"},
        {7, "Person", "PersonalName", "anonymous"},
        {8, "GroupPIN", "GroupPIN", "anonymous"},
        {9, "PersPIN", "PersonalPIN", "anonymous"},
        {10, "Website", "Website", "anonymous"},
        {11, "Nation", "Nation", "anonymous"},
        {12, "AnsiCPU", "AnsiCPU", ""},
        {13, "AnsiOS", "AnsiOS", ""},
        {14, "ManualCPU", "CustomHardwareDescription", "unknown"},
        {15, "pmCPUtim", "ParticipantsMachineCPUTimeInDays", "0"},
        {16, "pmwork", "ParticipantsMachineWorkInGigaIndividuals", "0"},
        {17, "pmruns", "ParticipantsMachineSingleRunID", "0"},
        {18, "", "enuM317LastGeneralStringParameterPlusOne", ""},
    };
    // Appends after any rows already present without clearing, so calling twice gives 38 rows.
    table.insert(table.end(), std::begin(rows), std::end(rows));
}
