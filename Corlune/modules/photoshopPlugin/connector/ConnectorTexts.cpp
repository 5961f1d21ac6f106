/*
 * Maps an interface language to fixed UTF-8 texts for the connector's two kinds of message. Both
 * functions switch over the language and return from the matching case, while English leaves the
 * switch and reaches the return at the end. The structures hold pointers to string literals, which
 * live as long as the library is loaded, so callers must not free them.
 */
#include "ConnectorTexts.h"

namespace QovPhotoshopPlugin {

SWaitTexts waitTexts(EConnectorLanguage language)
{
    switch (language) {
    case EConnectorLanguage::French:
        return {"Vous utilisez actuellement Qov Tintora 7.",
                "Pour revenir à Photoshop, sauvez l’image dans Qov Tintora 7,ou fermez la fenêtre."};
    case EConnectorLanguage::German:
        return {"Sie verwenden gerade Qov Tintora 7.",
                "Um zu Photoshop zurückzukehren, speichern Sie die Datei oder schließen Sie das Fenster."};
    case EConnectorLanguage::Japanese:
        return {"現在Qov Tintora 7を使用中です。",
                "Photoshopに戻るにはQov Tintora 7内で画像を保存するかウィンドウを閉じてください。"};
    case EConnectorLanguage::Chinese:
        return {"您当前正在使用Qov Tintora 7。", "要返回 Photoshop，请单击 Qov Tintora 7 窗口中的“保存”或“取消”按钮。"};
    // English shares the final return with values outside the enumeration, so both pointers are
    // set for whatever value comes in. The switch has no default, which lets a compiler warn when
    // a new language is added without a case.
    case EConnectorLanguage::English:
        break;
    }
    return {"You are currently using Qov Tintora 7.",
            "To return to Photoshop, save the image in Qov Tintora 7 or close the window."};
}

SMessageTexts notEnoughDiskSpaceTexts(EConnectorLanguage language)
{
    switch (language) {
    case EConnectorLanguage::French:
        return {"Erreur", "Qov Tintora 7 ne peut pas démarrer car il n’y pas suffisamment d’espace libre sur le "
                          "disque.\nSupprimez des fichiers inutiles du disque et essayez à nouveau."};
    case EConnectorLanguage::German:
        return {"Fehler",
                "Qov Tintora 7 kann nicht starten, da unter nicht genügend freier Festplattenplatz vorhanden "
                "ist.\nBitte löschen Sie von der Festplatte Dateien, die Sie nicht mehr benötigen, und versuchen "
                "Sie es nochmals."};
    case EConnectorLanguage::Japanese:
        return {"エラー", "ディスク に十分な空きスペースが無いため Qov Tintora 7 を起動できません。\n"
                          "ディスクから不要なファイルを削除して再トライしてください。"};
    // Chinese is listed explicitly to fall through to English, so the switch still names every
    // language that waitTexts() handles.
    case EConnectorLanguage::Chinese:
    case EConnectorLanguage::English:
        break;
    }
    return {"Error", "Qov Tintora 7 cannot start since there is not enough free space on disk.\nPlease remove "
                     "unnecessary files from the disk and try again."};
}

} // namespace QovPhotoshopPlugin
