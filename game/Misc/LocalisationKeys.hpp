// One constant per localisation key of the whole system, named after its key with "." as "_", and the
// list of them all. The texts are in the localisation files.
#pragma once

#include <array>

// Gives each localisation key a compile-time name, so that a mistyped name fails to build, where a
// mistyped string would show up only at run time as a key without text. A constant is a plain C
// string and converts to the std::string_view that GameText takes; GameText then finds the text or
// shows the key itself. The constants come first and ALL repeats them in the same order, so a new
// key needs a constant, an entry in ALL and a larger array size. No texts and no changing state
// are kept here.
class LocalisationKeys {
public:
    // Deleted because all members are static; the class serves only as a scope for the names.
    LocalisationKeys() = delete;

    // AdBreakPopup_CollectButton stands for "AdBreakPopup.CollectButton". No key contains an
    // underscore of its own and none has more than one dot, so the mapping can be read in both
    // directions, and two constants cannot share a key without sharing a name.
    static constexpr const char* AdBreakPopup_CollectButton = "AdBreakPopup.CollectButton";
    static constexpr const char* AdBreakPopup_ContinueButton = "AdBreakPopup.ContinueButton";
    static constexpr const char* AdBreakPopup_NoThanks = "AdBreakPopup.NoThanks";
    static constexpr const char* AdBreakPopup_PopupText = "AdBreakPopup.PopupText";
    // The part before the dot only groups keys. Nothing in this class acts on it, so the Android
    // and Apple keys are present in builds for every platform.
    static constexpr const char* Android_Okay = "Android.Okay";
    static constexpr const char* Android_StoragePermissionTitle = "Android.StoragePermissionTitle";
    // The part after the dot is the name of an Info.plist entry on Apple's platforms. Keep its
    // spelling and capitals, or the key no longer matches the entry it is named after.
    static constexpr const char* Apple_CFBundleDisplayName = "Apple.CFBundleDisplayName";
    static constexpr const char* Apple_CFBundleName = "Apple.CFBundleName";
    static constexpr const char* Apple_NSCalendarsUsageDescription = "Apple.NSCalendarsUsageDescription";
    // Location use has one plist entry for "always" and one for "when in use", hence two keys. A
    // change to one text does not carry over to the other.
    static constexpr const char* Apple_NSLocationAlwaysUsageDescription =
        "Apple.NSLocationAlwaysUsageDescription";
    static constexpr const char* Apple_NSLocationWhenInUseUsageDescription =
        "Apple.NSLocationWhenInUseUsageDescription";
    static constexpr const char* Apple_NSPhotoLibraryUsageDescription =
        "Apple.NSPhotoLibraryUsageDescription";
    static constexpr const char* CrossPromotion_PlayNow = "CrossPromotion.PlayNow";
    // The four keys from here to offlinenearnings2 have no dot, so name and key are identical.
    // They are in ALL like the rest, so a walk over the list meets them too.
    static constexpr const char* DoNotUse = "DoNotUse";
    static constexpr const char* IDFAstrings = "IDFAstrings";
    static constexpr const char* offlineearnings = "offlineearnings";
    // Differs from offlineearnings by more than the digit: there is an extra n in the middle. It
    // cannot be formed by appending "2" to the other key.
    static constexpr const char* offlinenearnings2 = "offlinenearnings2";
    // SettingsScreen has three keys with the same last parts (EmailBody, EmailRecipient,
    // EmailSubject). The two sets are independent, so a new recipient or subject has to be entered
    // under both prefixes if both should change.
    static constexpr const char* Feedback_EmailBody = "Feedback.EmailBody";
    static constexpr const char* Feedback_EmailRecipient = "Feedback.EmailRecipient";
    static constexpr const char* Feedback_EmailSubject = "Feedback.EmailSubject";
    // The three parts are looked up one by one. If only the body lacks a text, GameText shows
    // "ForceUpgrade.Body" in its place while the title and the button still show their own texts.
    static constexpr const char* ForceUpgrade_Body = "ForceUpgrade.Body";
    static constexpr const char* ForceUpgrade_Button = "ForceUpgrade.Button";
    static constexpr const char* ForceUpgrade_Title = "ForceUpgrade.Title";
    // The last parts are not uniform: the arrow, box and circle keys end in Title, while
    // DoubleLine, InverseWedge and Wedge do not. A key therefore cannot be composed from a
    // formation's name plus "Title"; map each formation to its constant.
    static constexpr const char* Formation_ArrowTitle = "Formation.ArrowTitle";
    static constexpr const char* Formation_BoxTitle = "Formation.BoxTitle";
    static constexpr const char* Formation_CircleTitle = "Formation.CircleTitle";
    static constexpr const char* Formation_Claim = "Formation.Claim";
    static constexpr const char* Formation_DoubleLine = "Formation.DoubleLine";
    static constexpr const char* Formation_FTUE = "Formation.FTUE";
    static constexpr const char* Formation_Heading = "Formation.Heading";
    static constexpr const char* Formation_HorizontalLineTitle = "Formation.HorizontalLineTitle";
    static constexpr const char* Formation_InverseTriangleTitle = "Formation.InverseTriangleTitle";
    static constexpr const char* Formation_InverseWedge = "Formation.InverseWedge";
    static constexpr const char* Formation_TriangleTitle = "Formation.TriangleTitle";
    static constexpr const char* Formation_VertialLineTitle = "Formation.VertialLineTitle";
    static constexpr const char* Formation_Wedge = "Formation.Wedge";
    // The Alt and NoTracking forms are whole keys, not modifiers. GameText does not fall back from
    // "GDPR.BodyNoTracking" to "GDPR.Body"; a variant without a text shows its own key.
    static constexpr const char* GDPR_AndroidRevokeConsent = "GDPR.AndroidRevokeConsent";
    static constexpr const char* GDPR_AndroidRevokeConsentAlt = "GDPR.AndroidRevokeConsentAlt";
    static constexpr const char* GDPR_Body = "GDPR.Body";
    static constexpr const char* GDPR_BodyNoTracking = "GDPR.BodyNoTracking";
    static constexpr const char* GDPR_Footer = "GDPR.Footer";
    static constexpr const char* GDPR_IAgree = "GDPR.IAgree";
    static constexpr const char* GDPR_IAgreeAlt = "GDPR.IAgreeAlt";
    // Ios has a NoTracking form and Android has none, so code that chooses by platform cannot
    // expect the same variants on both sides.
    static constexpr const char* GDPR_IosRevokeConsent = "GDPR.IosRevokeConsent";
    static constexpr const char* GDPR_IosRevokeConsentAlt = "GDPR.IosRevokeConsentAlt";
    static constexpr const char* GDPR_IosRevokeConsentNoTracking = "GDPR.IosRevokeConsentNoTracking";
    static constexpr const char* GDPR_LearnMoreTickBox = "GDPR.LearnMoreTickBox";
    static constexpr const char* GDPR_Link = "GDPR.Link";
    static constexpr const char* GDPR_NoThanks = "GDPR.NoThanks";
    static constexpr const char* GDPR_OK = "GDPR.OK";
    static constexpr const char* GDPR_OneTapConfirm = "GDPR.OneTapConfirm";
    static constexpr const char* GDPR_PrivacyConfirm = "GDPR.PrivacyConfirm";
    static constexpr const char* GDPR_PrivacyTickBox = "GDPR.PrivacyTickBox";
    static constexpr const char* GDPR_SelectAcceptCheck = "GDPR.SelectAcceptCheck";
    // The title has an Alt and a NoTracking form, the body only a NoTracking one. There is no
    // GDPR_BodyAlt to go with GDPR_TitleAlt.
    static constexpr const char* GDPR_Title = "GDPR.Title";
    static constexpr const char* GDPR_TitleAlt = "GDPR.TitleAlt";
    static constexpr const char* GDPR_TitleNoTracking = "GDPR.TitleNoTracking";
    // A prefix of its own: a search for "GDPR." with the dot misses these two keys, while a search
    // for "GDPR" finds both groups.
    static constexpr const char* GDPRReminder_PrivacyButton = "GDPRReminder.PrivacyButton";
    static constexpr const char* GDPRReminder_Title = "GDPRReminder.Title";
    static constexpr const char* GameOverScreen_OneLastChance = "GameOverScreen.OneLastChance";
    static constexpr const char* GameScreen_GoText = "GameScreen.GoText";
    // Generic_Stage ends in the same word but is another key with its own text. Rewording one
    // leaves the other as it was.
    static constexpr const char* GameScreen_Stage = "GameScreen.Stage";
    static constexpr const char* GameScreen_Allies = "GameScreen.Allies";
    static constexpr const char* GameScreen_Enemies = "GameScreen.Enemies";
    static constexpr const char* GameScreen_KingAhead = "GameScreen.KingAhead";
    // Several last parts here also exist under other prefixes: NoThanks under AdBreakPopup, GDPR
    // and PrizeBox, Continue under FightOverScreen, Close under PopUpSettings. GameText does not
    // fall back from those to the Generic key, so each of them needs its own text.
    static constexpr const char* Generic_CollectButton = "Generic.CollectButton";
    static constexpr const char* Generic_DoubleButton = "Generic.DoubleButton";
    static constexpr const char* Generic_GameName = "Generic.GameName";
    static constexpr const char* Generic_TripleButton = "Generic.TripleButton";
    // The spelling varies by group: Ok here, OK under GDPR, and Okay under Android,
    // PopUpForceConnection and PopupNoConnection. C++ names are case-sensitive, so copy the
    // constant as it is declared.
    static constexpr const char* Generic_Ok = "Generic.Ok";
    static constexpr const char* Generic_Cancel = "Generic.Cancel";
    static constexpr const char* Generic_Yes = "Generic.Yes";
    static constexpr const char* Generic_No = "Generic.No";
    static constexpr const char* Generic_Close = "Generic.Close";
    static constexpr const char* Generic_Continue = "Generic.Continue";
    static constexpr const char* Generic_Retry = "Generic.Retry";
    static constexpr const char* Generic_NoThanks = "Generic.NoThanks";
    static constexpr const char* Generic_Coins = "Generic.Coins";
    // GameText fills {0}, {1} and so on only when it is given arguments. Called with the key
    // alone, it returns a text's placeholders with their braces. The ending Format means nothing
    // to the compiler; the text itself decides which arguments a caller must pass, and in what
    // order.
    static constexpr const char* Generic_MoneyFormat = "Generic.MoneyFormat";
    static constexpr const char* Generic_Level = "Generic.Level";
    static constexpr const char* Generic_Stage = "Generic.Stage";
    static constexpr const char* Generic_WatchVideo = "Generic.WatchVideo";
    static constexpr const char* Generic_Claim = "Generic.Claim";
    static constexpr const char* Generic_Locked = "Generic.Locked";
    static constexpr const char* Generic_Unlocked = "Generic.Unlocked";
    // Equip and Equipped are two whole keys. Adding letters to a translated word would not give
    // the other form in most languages.
    static constexpr const char* Generic_Equip = "Generic.Equip";
    static constexpr const char* Generic_Equipped = "Generic.Equipped";
    static constexpr const char* Generic_Great = "Generic.Great";
    static constexpr const char* HomeMenu_Castle = "HomeMenu.Castle";
    static constexpr const char* HomeMenu_Formation = "HomeMenu.Formation";
    // Capitals are part of the name: "to" is written small here, so HomeMenu_TapToBattle does not
    // compile.
    static constexpr const char* HomeMenu_TaptoBattle = "HomeMenu.TaptoBattle";
    static constexpr const char* HomeMenu_Upgrade = "HomeMenu.Upgrade";
    // HomeMenu_Settings, PopUpSettings_Title and SettingsScreen_Title are three separate keys.
    // Renaming the settings throughout the game means editing the texts of all three.
    static constexpr const char* HomeMenu_Settings = "HomeMenu.Settings";
    static constexpr const char* HomeMenu_NoAds = "HomeMenu.NoAds";
    static constexpr const char* HomeMenu_Shop = "HomeMenu.Shop";
    // This dotted group is apart from the undotted IDFAstrings above, which is a key in its own
    // right and not a parent of these.
    static constexpr const char* IDFA_Accept = "IDFA.Accept";
    static constexpr const char* IDFA_Description = "IDFA.Description";
    static constexpr const char* IDFA_DontAllowButton = "IDFA.DontAllowButton";
    // The last part is an Info.plist entry name as well, but it stands under IDFA. Collecting the
    // plist texts by the Apple prefix alone would miss it.
    static constexpr const char* IDFA_NSUserTrackingUsageDescription = "IDFA.NSUserTrackingUsageDescription";
    static constexpr const char* IDFA_Title = "IDFA.Title";
    // LevelCompleteScreen and FightOverScreen have no last part in common: one has BattleWon and
    // LevelWon, the other StageWon and LevelComplete. Exchanging the prefix of one of these names
    // does not give another valid constant.
    static constexpr const char* LevelCompleteScreen_BattleWon = "LevelCompleteScreen.BattleWon";
    static constexpr const char* LevelCompleteScreen_LevelWon = "LevelCompleteScreen.LevelWon";
    // Numbered from 1 to 5. A variant picked with a zero-based index needs 1 added: index 0 is
    // NiceTry1 and index 4 is NiceTry5. There is no NiceTry0 and no unnumbered form to fall back
    // on.
    static constexpr const char* LevelCompleteScreen_NiceTry1 = "LevelCompleteScreen.NiceTry1";
    static constexpr const char* LevelCompleteScreen_NiceTry2 = "LevelCompleteScreen.NiceTry2";
    static constexpr const char* LevelCompleteScreen_NiceTry3 = "LevelCompleteScreen.NiceTry3";
    static constexpr const char* LevelCompleteScreen_NiceTry4 = "LevelCompleteScreen.NiceTry4";
    static constexpr const char* LevelCompleteScreen_NiceTry5 = "LevelCompleteScreen.NiceTry5";
    static constexpr const char* LevelCompleteScreen_YouEarned = "LevelCompleteScreen.YouEarned";
    // RewardAdBlocker_Loading is a second key with the same last part, so a new loading text has
    // to be entered for each.
    static constexpr const char* LoadingScreen_Loading = "LoadingScreen.Loading";
    static constexpr const char* MisionWidget_Title = "MisionWidget.Title";
    static constexpr const char* Notifications_New = "Notifications.New";
    // Three groups speak of offline earnings: this one, OfflineEarnings and the
    // Upgrade_OfflineEarnings keys. Their parts differ as well: the longer text is Message here
    // and Body under OfflineEarnings.
    static constexpr const char* OfflineEarningsPush_Message = "OfflineEarningsPush.Message";
    static constexpr const char* OfflineEarningsPush_Title = "OfflineEarningsPush.Title";
    // PopUpForceConnection and PopUpSettings have a capital U, PopupClearInterstitial and
    // PopupNoConnection a small one. A case-sensitive search for one form misses the other.
    static constexpr const char* PopUpForceConnection_Okay = "PopUpForceConnection.Okay";
    static constexpr const char* PopUpForceConnection_Title = "PopUpForceConnection.Title";
    static constexpr const char* PopUpSettings_ConsentManagement = "PopUpSettings.ConsentManagement";
    static constexpr const char* PopUpSettings_PrivacyPolicy = "PopUpSettings.PrivacyPolicy";
    static constexpr const char* PopUpSettings_Title = "PopUpSettings.Title";
    // Music, Sound and Haptics exist under SettingsScreen too. The two sets are translated
    // separately and can drift apart unless both are edited.
    static constexpr const char* PopUpSettings_Music = "PopUpSettings.Music";
    static constexpr const char* PopUpSettings_Sound = "PopUpSettings.Sound";
    static constexpr const char* PopUpSettings_Haptics = "PopUpSettings.Haptics";
    static constexpr const char* PopUpSettings_Close = "PopUpSettings.Close";
    static constexpr const char* PopUpSettings_Feedback = "PopUpSettings.Feedback";
    static constexpr const char* PopupClearInterstitial_Title = "PopupClearInterstitial.Title";
    static constexpr const char* PopupClearInterstitial_AdNotLoaded = "PopupClearInterstitial.AdNotLoaded";
    static constexpr const char* PopupNoConnection_NoAdToShow = "PopupNoConnection.NoAdToShow";
    static constexpr const char* PopupNoConnection_NoConnection = "PopupNoConnection.NoConnection";
    static constexpr const char* PopupNoConnection_Okay = "PopupNoConnection.Okay";
    // Title, Okay and the message keys of this group have no link in code. A caller names the
    // message it wants, NoAdToShow, NoConnection or ConnectToPlay, and nothing here chooses
    // between them.
    static constexpr const char* PopupNoConnection_Title = "PopupNoConnection.Title";
    static constexpr const char* PopupNoConnection_ConnectToPlay = "PopupNoConnection.ConnectToPlay";
    static constexpr const char* PrizeBox_Get = "PrizeBox.Get";
    // The two headers are numbered from 1, like the other numbered keys, and there is no plain
    // PrizeBox_Header.
    static constexpr const char* PrizeBox_Header1 = "PrizeBox.Header1";
    static constexpr const char* PrizeBox_Header2 = "PrizeBox.Header2";
    static constexpr const char* PrizeBox_NoThanks = "PrizeBox.NoThanks";
    static constexpr const char* PrizeBox_SelectAChest = "PrizeBox.SelectAChest";
    static constexpr const char* PrizeBox_TopPrize = "PrizeBox.TopPrize";
    static constexpr const char* PrizeBox_MoreKeys = "PrizeBox.MoreKeys";
    // Bodies and titles both run from 1 to 5, so a message can be paired by its number, Title3
    // with Body3. In ALL the five bodies come before the five titles, which puts each title five
    // places after its body. Adding a sixth message means adding both keys, and it changes that
    // distance to six if the order is kept.
    static constexpr const char* PushMessage_Body1 = "PushMessage.Body1";
    static constexpr const char* PushMessage_Body2 = "PushMessage.Body2";
    static constexpr const char* PushMessage_Body3 = "PushMessage.Body3";
    static constexpr const char* PushMessage_Body4 = "PushMessage.Body4";
    static constexpr const char* PushMessage_Body5 = "PushMessage.Body5";
    static constexpr const char* PushMessage_Title1 = "PushMessage.Title1";
    static constexpr const char* PushMessage_Title2 = "PushMessage.Title2";
    static constexpr const char* PushMessage_Title3 = "PushMessage.Title3";
    static constexpr const char* PushMessage_Title4 = "PushMessage.Title4";
    static constexpr const char* PushMessage_Title5 = "PushMessage.Title5";
    static constexpr const char* RatingWidget_Feedback = "RatingWidget.Feedback";
    // High comes in a Prize and a NoPrize form, Low in one form only. A key built from the rating
    // plus the prize state has no constant for Low.
    static constexpr const char* RatingWidget_HighNoPrize = "RatingWidget.HighNoPrize";
    static constexpr const char* RatingWidget_HighPrize = "RatingWidget.HighPrize";
    static constexpr const char* RatingWidget_Low = "RatingWidget.Low";
    static constexpr const char* RatingWidget_PleaseRate = "RatingWidget.PleaseRate";
    static constexpr const char* RatingWidget_Rate = "RatingWidget.Rate";
    static constexpr const char* RatingWidget_Title = "RatingWidget.Title";
    static constexpr const char* RatingWidget_NotNow = "RatingWidget.NotNow";
    // A unit's description key is its name key plus Desc. Only the archer and the cavalry have
    // such a pair; the unit type "soldier" has none. The keys are capitalised, while the unit
    // types are written small, so "archer" cannot be appended to the prefix as it stands.
    static constexpr const char* RewardUnit_Archer = "RewardUnit.Archer";
    static constexpr const char* RewardUnit_ArcherDesc = "RewardUnit.ArcherDesc";
    static constexpr const char* RewardUnit_Cavalry = "RewardUnit.Cavalry";
    static constexpr const char* RewardUnit_CavalryDesc = "RewardUnit.CavalryDesc";
    static constexpr const char* RewardUnit_Title1 = "RewardUnit.Title1";
    static constexpr const char* RewardUnit_Title2 = "RewardUnit.Title2";
    static constexpr const char* SettingsScreen_EmailBody = "SettingsScreen.EmailBody";
    static constexpr const char* SettingsScreen_EmailRecipient = "SettingsScreen.EmailRecipient";
    static constexpr const char* SettingsScreen_EmailSubject = "SettingsScreen.EmailSubject";
    static constexpr const char* SettingsScreen_Title = "SettingsScreen.Title";
    static constexpr const char* SettingsScreen_Music = "SettingsScreen.Music";
    static constexpr const char* SettingsScreen_Sound = "SettingsScreen.Sound";
    static constexpr const char* SettingsScreen_Haptics = "SettingsScreen.Haptics";
    // On and Off are whole keys with no setting's name in them, so one pair can serve any switch.
    static constexpr const char* SettingsScreen_On = "SettingsScreen.On";
    static constexpr const char* SettingsScreen_Off = "SettingsScreen.Off";
    static constexpr const char* SettingsScreen_Language = "SettingsScreen.Language";
    static constexpr const char* SettingsScreen_Support = "SettingsScreen.Support";
    static constexpr const char* SettingsScreen_RestorePurchases = "SettingsScreen.RestorePurchases";
    static constexpr const char* SettingsScreen_Version = "SettingsScreen.Version";
    static constexpr const char* SettingsScreen_Credits = "SettingsScreen.Credits";
    // Three upgrades follow one pattern, a name plus a BenefitFormat and a CostFormat key:
    // ArmySize, OfflineEarnings and Weapon. Another upgrade that is to fit the pattern needs all
    // three keys.
    static constexpr const char* Upgrade_ArmySize = "Upgrade.ArmySize";
    static constexpr const char* Upgrade_ArmySizeBenefitFormat = "Upgrade.ArmySizeBenefitFormat";
    static constexpr const char* Upgrade_ArmySizeCostFormat = "Upgrade.ArmySizeCostFormat";
    // Free, GenericLevel and NewWeapon stand outside that pattern and have no benefit or cost key.
    static constexpr const char* Upgrade_Free = "Upgrade.Free";
    static constexpr const char* Upgrade_GenericLevel = "Upgrade.GenericLevel";
    static constexpr const char* Upgrade_NewWeapon = "Upgrade.NewWeapon";
    static constexpr const char* Upgrade_OfflineEarnings = "Upgrade.OfflineEarnings";
    static constexpr const char* Upgrade_OfflineEarningsBenefitFormat =
        "Upgrade.OfflineEarningsBenefitFormat";
    static constexpr const char* Upgrade_OfflineEarningsCostFormat = "Upgrade.OfflineEarningsCostFormat";
    static constexpr const char* Upgrade_Weapon = "Upgrade.Weapon";
    static constexpr const char* Upgrade_WeaponBenefitFormat = "Upgrade.WeaponBenefitFormat";
    static constexpr const char* Upgrade_WeaponCostFormat = "Upgrade.WeaponCostFormat";
    // Under UpgradeButtons, not Upgrade, so filtering keys by "Upgrade." leaves it out.
    static constexpr const char* UpgradeButtons_Max = "UpgradeButtons.Max";
    static constexpr const char* FightOverScreen_Failed = "FightOverScreen.Failed";
    static constexpr const char* FightOverScreen_StageWon = "FightOverScreen.StageWon";
    static constexpr const char* FightOverScreen_LevelComplete = "FightOverScreen.LevelComplete";
    static constexpr const char* FightOverScreen_Continue = "FightOverScreen.Continue";
    // Not the same key as Generic_Retry; each is looked up by its own full string.
    static constexpr const char* FightOverScreen_TryAgain = "FightOverScreen.TryAgain";
    static constexpr const char* FightOverScreen_NextLevel = "FightOverScreen.NextLevel";
    static constexpr const char* FightOverScreen_Reward = "FightOverScreen.Reward";
    static constexpr const char* OfflineEarnings_Title = "OfflineEarnings.Title";
    static constexpr const char* OfflineEarnings_Body = "OfflineEarnings.Body";
    static constexpr const char* OfflineEarnings_Collect = "OfflineEarnings.Collect";
    // A whole text, not an addition to OfflineEarnings_Collect, so it has to make sense alone in
    // each language.
    static constexpr const char* OfflineEarnings_CollectDouble = "OfflineEarnings.CollectDouble";
    static constexpr const char* NotificationPermission_Title = "NotificationPermission.Title";
    static constexpr const char* NotificationPermission_Body = "NotificationPermission.Body";
    static constexpr const char* NotificationPermission_Allow = "NotificationPermission.Allow";
    static constexpr const char* NotificationPermission_Later = "NotificationPermission.Later";
    static constexpr const char* Splash_Presents = "Splash.Presents";
    static constexpr const char* RewardAdBlocker_Loading = "RewardAdBlocker.Loading";

    // The size must match the entries. One entry too many fails to compile; one too few leaves a
    // null pointer at the end, and building a std::string_view from null is undefined. With 205
    // entries the last index is 204, RewardAdBlocker_Loading. The compiler does not notice a
    // constant that is left out here. New constants must be declared above this list, because a
    // static member's initialiser sees only the names declared before it in the class.
    static constexpr std::array<const char*, 205> ALL{
        AdBreakPopup_CollectButton,
        AdBreakPopup_ContinueButton,
        AdBreakPopup_NoThanks,
        AdBreakPopup_PopupText,
        Android_Okay,
        Android_StoragePermissionTitle,
        Apple_CFBundleDisplayName,
        Apple_CFBundleName,
        Apple_NSCalendarsUsageDescription,
        Apple_NSLocationAlwaysUsageDescription,
        Apple_NSLocationWhenInUseUsageDescription,
        Apple_NSPhotoLibraryUsageDescription,
        CrossPromotion_PlayNow,
        DoNotUse,
        IDFAstrings,
        offlineearnings,
        offlinenearnings2,
        Feedback_EmailBody,
        Feedback_EmailRecipient,
        Feedback_EmailSubject,
        ForceUpgrade_Body,
        ForceUpgrade_Button,
        ForceUpgrade_Title,
        Formation_ArrowTitle,
        Formation_BoxTitle,
        Formation_CircleTitle,
        Formation_Claim,
        Formation_DoubleLine,
        Formation_FTUE,
        Formation_Heading,
        Formation_HorizontalLineTitle,
        Formation_InverseTriangleTitle,
        Formation_InverseWedge,
        Formation_TriangleTitle,
        Formation_VertialLineTitle,
        Formation_Wedge,
        GDPR_AndroidRevokeConsent,
        GDPR_AndroidRevokeConsentAlt,
        GDPR_Body,
        GDPR_BodyNoTracking,
        GDPR_Footer,
        GDPR_IAgree,
        GDPR_IAgreeAlt,
        GDPR_IosRevokeConsent,
        GDPR_IosRevokeConsentAlt,
        GDPR_IosRevokeConsentNoTracking,
        GDPR_LearnMoreTickBox,
        GDPR_Link,
        GDPR_NoThanks,
        GDPR_OK,
        GDPR_OneTapConfirm,
        GDPR_PrivacyConfirm,
        GDPR_PrivacyTickBox,
        GDPR_SelectAcceptCheck,
        GDPR_Title,
        GDPR_TitleAlt,
        GDPR_TitleNoTracking,
        GDPRReminder_PrivacyButton,
        GDPRReminder_Title,
        GameOverScreen_OneLastChance,
        GameScreen_GoText,
        GameScreen_Stage,
        GameScreen_Allies,
        GameScreen_Enemies,
        GameScreen_KingAhead,
        Generic_CollectButton,
        Generic_DoubleButton,
        Generic_GameName,
        Generic_TripleButton,
        Generic_Ok,
        Generic_Cancel,
        Generic_Yes,
        Generic_No,
        Generic_Close,
        Generic_Continue,
        Generic_Retry,
        Generic_NoThanks,
        Generic_Coins,
        Generic_MoneyFormat,
        Generic_Level,
        Generic_Stage,
        Generic_WatchVideo,
        Generic_Claim,
        Generic_Locked,
        Generic_Unlocked,
        Generic_Equip,
        Generic_Equipped,
        Generic_Great,
        HomeMenu_Castle,
        HomeMenu_Formation,
        HomeMenu_TaptoBattle,
        HomeMenu_Upgrade,
        HomeMenu_Settings,
        HomeMenu_NoAds,
        HomeMenu_Shop,
        IDFA_Accept,
        IDFA_Description,
        IDFA_DontAllowButton,
        IDFA_NSUserTrackingUsageDescription,
        IDFA_Title,
        LevelCompleteScreen_BattleWon,
        LevelCompleteScreen_LevelWon,
        LevelCompleteScreen_NiceTry1,
        LevelCompleteScreen_NiceTry2,
        LevelCompleteScreen_NiceTry3,
        LevelCompleteScreen_NiceTry4,
        LevelCompleteScreen_NiceTry5,
        LevelCompleteScreen_YouEarned,
        LoadingScreen_Loading,
        MisionWidget_Title,
        Notifications_New,
        OfflineEarningsPush_Message,
        OfflineEarningsPush_Title,
        PopUpForceConnection_Okay,
        PopUpForceConnection_Title,
        PopUpSettings_ConsentManagement,
        PopUpSettings_PrivacyPolicy,
        PopUpSettings_Title,
        PopUpSettings_Music,
        PopUpSettings_Sound,
        PopUpSettings_Haptics,
        PopUpSettings_Close,
        PopUpSettings_Feedback,
        PopupClearInterstitial_Title,
        PopupClearInterstitial_AdNotLoaded,
        PopupNoConnection_NoAdToShow,
        PopupNoConnection_NoConnection,
        PopupNoConnection_Okay,
        PopupNoConnection_Title,
        PopupNoConnection_ConnectToPlay,
        PrizeBox_Get,
        PrizeBox_Header1,
        PrizeBox_Header2,
        PrizeBox_NoThanks,
        PrizeBox_SelectAChest,
        PrizeBox_TopPrize,
        PrizeBox_MoreKeys,
        PushMessage_Body1,
        PushMessage_Body2,
        PushMessage_Body3,
        PushMessage_Body4,
        PushMessage_Body5,
        PushMessage_Title1,
        PushMessage_Title2,
        PushMessage_Title3,
        PushMessage_Title4,
        PushMessage_Title5,
        RatingWidget_Feedback,
        RatingWidget_HighNoPrize,
        RatingWidget_HighPrize,
        RatingWidget_Low,
        RatingWidget_PleaseRate,
        RatingWidget_Rate,
        RatingWidget_Title,
        RatingWidget_NotNow,
        RewardUnit_Archer,
        RewardUnit_ArcherDesc,
        RewardUnit_Cavalry,
        RewardUnit_CavalryDesc,
        RewardUnit_Title1,
        RewardUnit_Title2,
        SettingsScreen_EmailBody,
        SettingsScreen_EmailRecipient,
        SettingsScreen_EmailSubject,
        SettingsScreen_Title,
        SettingsScreen_Music,
        SettingsScreen_Sound,
        SettingsScreen_Haptics,
        SettingsScreen_On,
        SettingsScreen_Off,
        SettingsScreen_Language,
        SettingsScreen_Support,
        SettingsScreen_RestorePurchases,
        SettingsScreen_Version,
        SettingsScreen_Credits,
        Upgrade_ArmySize,
        Upgrade_ArmySizeBenefitFormat,
        Upgrade_ArmySizeCostFormat,
        Upgrade_Free,
        Upgrade_GenericLevel,
        Upgrade_NewWeapon,
        Upgrade_OfflineEarnings,
        Upgrade_OfflineEarningsBenefitFormat,
        Upgrade_OfflineEarningsCostFormat,
        Upgrade_Weapon,
        Upgrade_WeaponBenefitFormat,
        Upgrade_WeaponCostFormat,
        UpgradeButtons_Max,
        FightOverScreen_Failed,
        FightOverScreen_StageWon,
        FightOverScreen_LevelComplete,
        FightOverScreen_Continue,
        FightOverScreen_TryAgain,
        FightOverScreen_NextLevel,
        FightOverScreen_Reward,
        OfflineEarnings_Title,
        OfflineEarnings_Body,
        OfflineEarnings_Collect,
        OfflineEarnings_CollectDouble,
        NotificationPermission_Title,
        NotificationPermission_Body,
        NotificationPermission_Allow,
        NotificationPermission_Later,
        Splash_Presents,
        RewardAdBlocker_Loading,
    };
};
