/*
 * Declares the page and dialog numbers and the control ids that the layouts and the page logic
 * share. A page tells its controls apart by comparing a notification's id with these constants.
 * Using the same names in both places keeps a changed number consistent.
 */
#pragma once
// The installer's pages and dialogs: their numbers, their controls and how they look. Every page
// is 290 x 226 dialog units with Back, Next and Exit at the bottom right.
#include "platform/dialog/layout.h"

namespace marvo::setup {

// Pages (dialog numbers).
inline constexpr int kTypePage = 1129;
inline constexpr int kLanguagePage = 180;
inline constexpr int kAgreementPage = 182;
inline constexpr int kUsbPage = 183;
inline constexpr int kDocumentsPage = 184;
inline constexpr int kProgressPage = 185;
inline constexpr int kCompletionPage = 186;
inline constexpr int kHintDialog = 1000;

// Controls.
inline constexpr int kTypeFamilyButton = 1132, kTypeBack = 1133, kTypeNext = 1134, kTypeExit = 1135;
inline constexpr int kLanguageList = 1016, kLanguageInformation = 1030, kLanguageBack = 1004, kLanguageNext = 1003,
                     kLanguageExit = 1002;
inline constexpr int kAgreementText = 1038, kAgreeYes = 1035, kAgreeNo = 1036, kAgreementNext = 1037,
                     kAgreementBack = 1041, kAgreementExit = 1040;
// kProgressBar is also the control the install worker draws its progress into.
inline constexpr int kProgressBar = 1060, kProgressBack = 1053, kProgressNext = 1054, kProgressCancel = 1055;
inline constexpr int kUsbBack = 1025, kUsbNext = 1026, kUsbExit = 1042;
inline constexpr int kCompletionRegister = 1057, kCompletionDefault = 1058, kCompletionDone = 1056;
inline constexpr int kDocumentsQuickGuide = 1031, kDocumentsUserGuide = 1032, kDocumentsReader = 1033,
                     kDocumentsBack = 1034, kDocumentsExit = 1047;
// kHintText has no label key; HintDialog fills it.
inline constexpr int kHintText = 1118, kHintOk = 1119, kHintExit = 1121;

const dialog::DialogLayout& TypeLayout();
const dialog::DialogLayout& LanguageLayout();
const dialog::DialogLayout& AgreementLayout();
const dialog::DialogLayout& ProgressLayout();
const dialog::DialogLayout& UsbLayout();
const dialog::DialogLayout& CompletionLayout();
const dialog::DialogLayout& DocumentsLayout();
const dialog::DialogLayout& HintLayout();

}  // namespace marvo::setup
