<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>Pelicast</name>
    <message>
        <location filename="../src/app/AboutInfo.cpp" line="36"/>
        <source>Программа выпущена: %1</source>
        <translation>Released: %1</translation>
    </message>
    <message>
        <location filename="../src/app/AboutInfo.cpp" line="39"/>
        <source>Сайт:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <location filename="../src/app/AboutInfo.cpp" line="48"/>
        <source>Поддержка:</source>
        <translation>Support:</translation>
    </message>
    <message>
        <location filename="../src/app/AboutInfo.cpp" line="49"/>
        <source>Продажи:</source>
        <translation>Sales:</translation>
    </message>
    <message>
        <location filename="../src/app/AboutInfo.cpp" line="50"/>
        <source>Телефон:</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="60"/>
        <source>Далее &gt;</source>
        <translation>Next &gt;</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="65"/>
        <source>Готово</source>
        <translation>Finish</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="163"/>
        <source>Доброе утро!</source>
        <translation>Good morning!</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="165"/>
        <source>Добрый день!</source>
        <translation>Good afternoon!</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="167"/>
        <source>Добрый вечер!</source>
        <translation>Good evening!</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="168"/>
        <source>Доброй ночи!</source>
        <translation>Good night!</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="173"/>
        <source>%1 Это мы, команда %2:</source>
        <translation>%1 This is the team of %2:</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="180"/>
        <source>Будем рады познакомиться! :-)</source>
        <translation>Looking forward to meeting you! :-)</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="181"/>
        <source>Рады познакомиться, %s! :-)</source>
        <translation>Nice to meet you, %s! :-)</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="216"/>
        <source>Введите правильный адрес электронной почты</source>
        <translation>Enter a valid e-mail address</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="218"/>
        <source>Введите от 6 до 15 латинских букв или цифр в логине</source>
        <translation>Enter 6 to 15 Latin letters or digits for the login</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="220"/>
        <source>Введите от 6 до 15 латинских символов или цифр в пароле</source>
        <translation>Enter 6 to 15 Latin characters or digits for the password</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="222"/>
        <source>Введите одинаковые пароли</source>
        <translation>Enter the same password twice</translation>
    </message>
    <message>
        <location filename="../src/app/AccountWizard.cpp" line="224"/>
        <source>Введите правильный номер мобильного телефона</source>
        <translation>Enter a valid mobile phone number</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="58"/>
        <source>Логин: %1</source>
        <translation>Login: %1</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="63"/>
        <source>Выйти</source>
        <translation>Log out</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="68"/>
        <source>Войти</source>
        <translation>Log in</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="78"/>
        <source>Зарегистрироваться</source>
        <translation>Register</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="83"/>
        <source>Баланс:</source>
        <translation>Balance:</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="88"/>
        <source>руб.</source>
        <translation>RUB</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="93"/>
        <source>Обновить баланс</source>
        <translation>Refresh balance</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="98"/>
        <source>Пополнить баланс</source>
        <translation>Top up balance</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="103"/>
        <source>Открывается сайт для пополнения баланса...</source>
        <translation>Opening the balance top-up website...</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="253"/>
        <source>Тариф: %1 руб. за СМС</source>
        <translation>Rate: %1 RUB per SMS</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="268"/>
        <source>Для продолжения работы с программой необходимо скачать новую версию.&#xd;
Вы хотите открыть страницу для скачивания новой версии программы?</source>
        <translation>To continue using the program, you need to download a new version.&#xd;
Do you want to open the download page for the new version of the program?</translation>
    </message>
    <message>
        <location filename="../src/app/AppState.cpp" line="294"/>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="103"/>
        <source>Ошибка: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="377"/>
        <source>Подключение к устройству...</source>
        <translation>Connecting to the device...</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="379"/>
        <source>Подключение к устройству прошло успешно.</source>
        <translation>Connected to the device successfully.</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="381"/>
        <source>Подключение к интернет-шлюзу...</source>
        <translation>Connecting to the internet gateway...</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="383"/>
        <source>Подключение к интернет-шлюзу прошло успешно.</source>
        <translation>Connected to the internet gateway successfully.</translation>
    </message>
    <message>
        <location filename="../src/app/CommandLineAutomation.cpp" line="393"/>
        <source>Нулевой баланс&#xd;
Пополните баланс и выполните рассылку.</source>
        <translation>Zero balance&#xd;
Top up your balance and run the mailing.</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="53"/>
        <source>Название группы:</source>
        <translation>Group name:</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="68"/>
        <source>Новое название:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="88"/>
        <source>Удалить &quot;%s&quot;?</source>
        <translation>Delete &quot;%s&quot;?</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="100"/>
        <source>Удалить видимые</source>
        <translation>Delete visible</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="100"/>
        <source>Удалить все</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="109"/>
        <source>Вы хотите удалить видимые контакты?</source>
        <translation>Do you want to delete the visible contacts?</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="110"/>
        <source>Вы хотите удалить все контакты?</source>
        <translation>Do you want to delete all contacts?</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="128"/>
        <source>Повторный номер телефона в черном списке</source>
        <translation>Duplicate phone number in the black list</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="130"/>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="205"/>
        <source>Название фильтра:</source>
        <translation>Filter name:</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="259"/>
        <source>Экспорт видимых в CSV...</source>
        <translation>Export visible to CSV...</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="260"/>
        <source>Экспорт всех в CSV...</source>
        <translation>Export all to CSV...</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="265"/>
        <source>Экспорт видимых в Excel...</source>
        <translation>Export visible to Excel...</translation>
    </message>
    <message>
        <location filename="../src/app/ContactsActions.cpp" line="266"/>
        <source>Экспорт всех в Excel...</source>
        <translation>Export all to Excel...</translation>
    </message>
    <message>
        <location filename="../src/app/DbEncryption.cpp" line="14"/>
        <source>Пароль должен быть задан!</source>
        <translation>The password must be specified!</translation>
    </message>
    <message>
        <location filename="../src/app/DbEncryption.cpp" line="16"/>
        <source>Пароль подтвержден неверно!&#xd;
Пароль и подтверждение должны совпадать.</source>
        <translation>The password is not confirmed!&#xd;
The password and its confirmation must be the same.</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="58"/>
        <source>Автоматизация</source>
        <translation>Automation</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="63"/>
        <source>Сделайте необходимые настройки и нажмите кнопку &quot;Старт&quot;.</source>
        <translation>Make the necessary settings and click &quot;Start&quot;.</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="64"/>
        <source>Подробности смотрите в справке.</source>
        <translation>See Help for details.</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="69"/>
        <source>Что сейчас происходит (последние 500 событий):</source>
        <translation>What is happening now (last 500 events):</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="146"/>
        <source>Автоматизация закончена</source>
        <translation>Automation finished</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="161"/>
        <source>Сканер запущен.</source>
        <translation>Scanner started.</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="162"/>
        <source>Автоматизация запущена</source>
        <translation>Automation started</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="237"/>
        <source>Сканер остановлен</source>
        <translation>Scanner stopped</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="262"/>
        <source>Сканер остановлен.</source>
        <translation>Scanner stopped.</translation>
    </message>
    <message>
        <location filename="../src/app/FolderAutomation.cpp" line="263"/>
        <source>Автоматизация остановлена</source>
        <translation>Automation stopped</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="98"/>
        <source>После проверки менеджером ваши логин и пароль будут отправлены письмом по электронной почте на адрес &quot;%s&quot;.</source>
        <translation>After a manager has checked your request, your login and password will be e-mailed to &quot;%s&quot;.</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="255"/>
        <source>Добавление адреса отправителя</source>
        <translation>Add sender address</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="260"/>
        <source>В адресе отправителя может быть до 11 латинских символов или до 15 цифр. Адрес будет отправлен модератору для проверки.</source>
        <translation>A sender address can contain up to 11 Latin characters or up to 15 digits. The address will be sent to a moderator for review.</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="266"/>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="272"/>
        <source>Адрес должен быть задан!</source>
        <translation>The address must be specified!</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="273"/>
        <source>Адрес задан неверно!&#xd;
В адресе может быть до 11 латинских символов (за исключением ~&quot;'`^#{}[]|\ и + в начале) или до 15 цифр.</source>
        <translation>The address is invalid!&#xd;
An address can contain up to 11 Latin characters (except ~&quot;'`^#{}[]|\ and a leading +) or up to 15 digits.</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="278"/>
        <source>Для номера телефона в качестве адреса вместо телефонного кода страны используйте 8 в начале номера, например, 89001234567.</source>
        <translation>To use a phone number as the address, start it with 8 instead of the country code, for example, 89001234567.</translation>
    </message>
    <message>
        <location filename="../src/app/GatewayLogin.cpp" line="313"/>
        <source>Адрес &quot;%s&quot; отправлен модератору для проверки. Когда он будет добавлен или отклонен, вы получите письмо по электронной почте.</source>
        <translation>The address &quot;%s&quot; has been sent to a moderator for review. You will receive an e-mail when it is added or rejected.</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="39"/>
        <source>Импорт контактов</source>
        <translation>Import contacts</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="44"/>
        <source>Импорт списка контактов</source>
        <translation>Import a contact list</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="44"/>
        <source>Импорт черного списка контактов</source>
        <translation>Import a black list</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="50"/>
        <source>Выберите CSV файл или файл Excel для импорта.</source>
        <translation>Choose a CSV file or an Excel file to import.</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="51"/>
        <source>Если первая строка файла содержит названия колонок, отметьте соответствующий флажок. Затем выберите колонки с телефоном и причиной (если есть).</source>
        <translation>If the first line of the file holds the column names, tick the box for it. Then choose the columns with the phone and the reason (if any).</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="54"/>
        <source>Если первая строка файла содержит названия колонок, отметьте соответствующий флажок. Затем выберите колонки с телефоном и датой рождения (если есть).</source>
        <translation>If the first line of the file holds the column names, tick the box for it. Then choose the columns with the phone and the birthday (if any).</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="61"/>
        <source>Импорт данных</source>
        <translation>Import data</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="66"/>
        <source>CSV файлы (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="66"/>
        <source>Все поддерживаемые файлы (*.csv *.xls *.xlsx *.xlsm *.xlsb)</source>
        <translation>All supported files (*.csv *.xls *.xlsx *.xlsm *.xlsb)</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="67"/>
        <source>Файлы Excel (*.xls *.xlsx *.xlsm *.xlsb)</source>
        <translation>Excel files (*.xls *.xlsx *.xlsm *.xlsb)</translation>
    </message>
    <message>
        <location filename="../src/app/ImportActions.cpp" line="251"/>
        <source>Импорт контактов из файла...</source>
        <translation>Importing contacts from the file...</translation>
    </message>
    <message>
        <location filename="../src/app/LanguageSetting.cpp" line="48"/>
        <source>Неизвестный язык: %1</source>
        <translation>Unknown language: %1</translation>
    </message>
    <message>
        <location filename="../src/app/LanguageSetting.cpp" line="51"/>
        <source>Не найдена папка для файла настроек.</source>
        <translation>The folder for the settings file cannot be found.</translation>
    </message>
    <message>
        <location filename="../src/app/LanguageSetting.cpp" line="64"/>
        <source>Язык программы сменится после ее перезапуска.</source>
        <translation>The program language changes after the program is restarted.</translation>
    </message>
    <message>
        <location filename="../src/app/OperatorEnvironment.cpp" line="55"/>
        <source>Оператор не настроен: сообщения уходят в песочницу (%1), настоящие СМС не отправляются.</source>
        <translation>No operator is configured: messages go to the sandbox (%1), no real SMS are sent.</translation>
    </message>
    <message>
        <location filename="../src/app/ProxyQuestion.cpp" line="13"/>
        <source>Вы используете прокси-сервер?</source>
        <translation>Are you using a proxy server?</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="8"/>
        <source>&amp;Контакты</source>
        <translation>&amp;Contacts</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="9"/>
        <source>&amp;Сообщение</source>
        <translation>&amp;Message</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="10"/>
        <source>&amp;Предпросмотр</source>
        <translation>&amp;Preview</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="11"/>
        <source>&amp;Настройки</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="12"/>
        <source>&amp;Рассылка</source>
        <translation>Ma&amp;iling</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="13"/>
        <source>&amp;Автоматизация</source>
        <translation>Au&amp;tomation</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="14"/>
        <source>Спра&amp;вка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="15"/>
        <source>&amp;О программе</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="80"/>
        <source>Список контактов</source>
        <translation>Contact list</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="80"/>
        <source>Черный список контактов</source>
        <translation>Contact black list</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="82"/>
        <source>Ввод сообщения</source>
        <translation>Message entry</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="84"/>
        <source>Проверка и рассылка сообщений</source>
        <translation>Review and send out messages</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="88"/>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="98"/>
        <source>При рассылке номера из этого списка будут пропускаться.</source>
        <translation>Numbers from this list will be skipped during mailings.</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="99"/>
        <source>Чтобы узнать, как импортировать данные из других программ, смотрите справку.</source>
        <translation>To learn how to import data from other programs, see Help.</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="101"/>
        <source>Наберите текст сообщения, используя выражения ((B)), ((C)), ((D)) и так далее.</source>
        <translation>Type the message text using the expressions ((B)), ((C)), ((D)) and so on.</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="103"/>
        <source>Проверьте, все ли в порядке.</source>
        <translation>Check that everything is in order.</translation>
    </message>
    <message>
        <location filename="../src/app/StepNavigator.cpp" line="104"/>
        <source>Если все правильно, нажмите кнопку &quot;Разослать&quot;, чтобы начать рассылку.</source>
        <translation>If everything is correct, click &quot;Send out&quot; to start the mailing.</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="75"/>
        <source>GSM (160 символов в СМС)</source>
        <translation>GSM (160 characters per SMS)</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="78"/>
        <source>Юникод (70 символов в СМС)</source>
        <translation>Unicode (70 characters per SMS)</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="82"/>
        <source>Юникод (70 символов в СМС): текст набран не латиницей</source>
        <translation>Unicode (70 characters per SMS): the text is not in Latin letters</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="83"/>
        <source>Юникод (70 символов в СМС): в тексте много символов вне алфавита GSM</source>
        <translation>Unicode (70 characters per SMS): many characters of the text are outside the GSM alphabet</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="97"/>
        <source>перевод страницы</source>
        <translation>form feed</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="99"/>
        <source>«%s» (%s) — символ расширенной таблицы GSM: занимает два знака, и оператор считает такое СМС по правилу Юникода.</source>
        <translation>“%s” (%s) is a character of the GSM extension table: it takes two places, and the operator counts such an SMS by the Unicode rule.</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="102"/>
        <source>«%s» (%s) — символ вне алфавита GSM: все сообщение передается в Юникоде, 70 символов в СМС вместо 160.</source>
        <translation>“%s” (%s) is outside the GSM alphabet: the whole message goes in Unicode, 70 characters per SMS instead of 160.</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="107"/>
        <source>Частей в сообщении: с этим символом %s, без него %s.</source>
        <translation>Parts of the message: %s with this character, %s without it.</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="113"/>
        <source>Рассылка по группе (контактов: %s): с этим символом не менее %s руб., без него не менее %s руб.</source>
        <translation>Mailing of the group (contacts: %s): at least %s RUB with this character, at least %s RUB without it.</translation>
    </message>
    <message>
        <location filename="../src/compose/AlphabetMarks.cpp" line="116"/>
        <source>Рассылка по группе (контактов: %s): с этим символом %s руб., без него %s руб.</source>
        <translation>Mailing of the group (contacts: %s): %s RUB with this character, %s RUB without it.</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="66"/>
        <source>Символов: не менее %s, частей: не менее %s</source>
        <translation>Characters: at least %s, parts: at least %s</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="67"/>
        <source>Символов: %s, частей: %s</source>
        <translation>Characters: %s, parts: %s</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="211"/>
        <source>СМС к отправке: %s</source>
        <translation>SMS to send: %s</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="257"/>
        <source>Группа: %1</source>
        <translation>Group: %1</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="263"/>
        <source>Контактов: %1</source>
        <translation>Contacts: %1</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="264"/>
        <source>От кого: %1</source>
        <translation>From: %1</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="286"/>
        <source>После отправки сообщений с баланса будет списано: %s руб. (%s СМС x %s руб.)</source>
        <translation>To be debited from the balance after sending: %s RUB (%s SMS x %s RUB)</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="288"/>
        <source>После отправки сообщений с баланса будет списано: %s СМС по тарифу</source>
        <translation>To be debited from the balance after sending: %s SMS at your rate</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="299"/>
        <source>Хотя пакет сообщений будет передан быстро, отправка сообщений займет примерно %s мин с момента окончания передачи пакета.</source>
        <translation>Although the message packet will be transferred quickly, sending the messages will take about %s min after the packet transfer is complete.</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="306"/>
        <source>Для примера сообщения используются данные текущего клиента.</source>
        <translation>The example message uses the data of the current client.</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="311"/>
        <source>Подсчитать общее количество СМС к отправке</source>
        <translation>Count the total number of SMS to send</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="316"/>
        <source>Длина одного СМС - 70 кириллических символов или 160 латинских.&#xd;
Более длинные сообщения будут разбиты на несколько частей, каждая часть оплачивается как отдельное СМС. Длина одной части для кириллических СМС - 67 символов, для латинских - 153. Если сообщение формируется по шаблону, то длина каждого сообщения может быть разной.</source>
        <translation>One SMS holds 70 Cyrillic or 160 Latin characters.&#xd;
Longer messages are split into several parts, and each part is charged as a separate SMS. One part holds 67 characters for Cyrillic SMS and 153 for Latin SMS. If the message is built from a template, each message can have a different length.</translation>
    </message>
    <message>
        <location filename="../src/compose/MessageComposer.cpp" line="324"/>
        <source>Транслитерация&#xd;
(переписать латиницей, чтобы больше символов влезло в одно СМС)</source>
        <translation>Transliteration&#xd;
(rewrite in Latin letters to fit more characters into one SMS)</translation>
    </message>
    <message>
        <location filename="../src/compose/MessagePreview.cpp" line="21"/>
        <source>%1: Номер в черном списке; СМС отправляться не будет</source>
        <translation>%1: Number is in the black list; no SMS will be sent</translation>
    </message>
    <message>
        <location filename="../src/compose/MessagePreview.cpp" line="34"/>
        <source>Полный текст всех сообщений (%1 - %2)</source>
        <translation>Full text of all messages (%1 - %2)</translation>
    </message>
    <message>
        <location filename="../src/compose/MessagePreview.cpp" line="36"/>
        <source>Полный текст всех сообщений</source>
        <translation>Full text of all messages</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="67"/>
        <source>Сохранить...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="72"/>
        <source>Редактировать список...</source>
        <translation>Edit list...</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="130"/>
        <source>Список шаблонов:</source>
        <translation>Template list:</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="189"/>
        <source>Название шаблона:</source>
        <translation>Template name:</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="194"/>
        <source>Новый шаблон</source>
        <translation>New template</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="199"/>
        <source>Шаблон с таким названием уже существует. Переписать существующий шаблон?</source>
        <translation>A template with this name already exists. Overwrite the existing template?</translation>
    </message>
    <message>
        <location filename="../src/compose/SavedTemplates.cpp" line="204"/>
        <source>Все шаблоны должны иметь разные имена.</source>
        <translation>All templates must have different names.</translation>
    </message>
    <message>
        <location filename="../src/core/IniFile.cpp" line="83"/>
        <source>Не удалось прочитать файл &quot;%1&quot;: %2</source>
        <translation>Could not read file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../src/core/IniFile.cpp" line="270"/>
        <source>Не удалось сохранить файл &quot;%1&quot;: %2</source>
        <translation>Could not save file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../src/core/IniFile.cpp" line="275"/>
        <source>Не удалось создать папку &quot;%1&quot;</source>
        <translation>Could not create folder &quot;%1&quot;</translation>
    </message>
    <message>
        <location filename="../src/core/Interaction.h" line="70"/>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../src/core/Phone.cpp" line="69"/>
        <source>+7 (Россия)&#xd;
+38 (Украина)</source>
        <translation>+7 (Russia)&#xd;
+38 (Ukraine)</translation>
    </message>
    <message>
        <location filename="../src/core/SettingsKeys.h" line="56"/>
        <source>((D)), приглашаем Вас на распродажу - скидки до 50%!</source>
        <translation>((D)), we invite you to our sale with discounts of up to 50%!</translation>
    </message>
    <message>
        <location filename="../src/core/TextLog.cpp" line="25"/>
        <source>Не удалось создать файл журнала &quot;%1&quot;: %2</source>
        <translation>Could not create log file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../src/core/TextLog.cpp" line="52"/>
        <source>Не удалось записать в файл журнала &quot;%1&quot;: %2</source>
        <translation>Could not write to log file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location filename="../src/core/Validation.cpp" line="136"/>
        <source>Дата задана неверно!</source>
        <translation>The date is invalid!</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="17"/>
        <source>Ошибка при регистрации</source>
        <translation>Registration error</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="24"/>
        <source>Неуникальный адрес электронной почты&#xd;
Пользователь с таким адресом электронной почты уже зарегистрирован.</source>
        <translation>E-mail address already in use&#xd;
A user with this e-mail address is already registered.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="27"/>
        <source>Неуникальный логин&#xd;
Пользователь с таким логином уже зарегистрирован.</source>
        <translation>Login already in use&#xd;
A user with this login is already registered.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="28"/>
        <source>Некорректный адрес электронной почты</source>
        <translation>Invalid e-mail address</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="30"/>
        <source>Некорректный логин&#xd;
В логине может быть от 6 до 15 латинских букв или цифр.</source>
        <translation>Invalid login&#xd;
A login may have from 6 to 15 Latin letters or digits.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="32"/>
        <source>Некорректный пароль&#xd;
В пароле может быть от 6 до 15 латинских символов или цифр.</source>
        <translation>Invalid password&#xd;
A password may have from 6 to 15 Latin characters or digits.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="35"/>
        <source>Неуникальный номер телефона&#xd;
Пользователь с таким номером телефоном уже зарегистрирован.</source>
        <translation>Phone number already in use&#xd;
A user with this phone number is already registered.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="37"/>
        <source>Некорректный номер телефона&#xd;
Номер телефона должен быть задан в виде &quot;+79001234567&quot;.</source>
        <translation>Invalid phone number&#xd;
The phone number must be given as &quot;+79001234567&quot;.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="43"/>
        <source>Неправильный код&#xd;
Пожалуйста, введите код в точности так, как он указан в СМС.</source>
        <translation>Wrong code&#xd;
Please enter the code exactly as it is given in the SMS.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="49"/>
        <source>Неправильный адрес электронной почты&#xd;
Пользователь с таким адресом электронной почты не найден.</source>
        <translation>Wrong e-mail address&#xd;
No user with this e-mail address was found.</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="51"/>
        <source>Ошибка при запросе</source>
        <translation>Request error</translation>
    </message>
    <message>
        <location filename="../src/gateways/CustApi.cpp" line="119"/>
        <source>Невозможно подключиться к серверу</source>
        <translation>Cannot connect to the server</translation>
    </message>
    <message>
        <location filename="../src/gateways/HttpTransport.cpp" line="119"/>
        <source>Не удалось создать HTTP-соединение</source>
        <translation>Could not create an HTTP connection</translation>
    </message>
    <message>
        <location filename="../src/gateways/HttpTransport.cpp" line="214"/>
        <source>Передача остановлена</source>
        <translation>Transfer stopped</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="19"/>
        <source>Невозможно подключиться к СМС шлюзу</source>
        <translation>Cannot connect to the SMS gateway</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="20"/>
        <source>Непредвиденная ошибка СМС шлюза</source>
        <translation>Unexpected SMS gateway error</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="21"/>
        <source>Сервер базы данных недоступен</source>
        <translation>The database server is unavailable</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="39"/>
        <source>Неправильный логин или пароль&#xd;
Если вы забыли свой пароль, сообщите нам, и мы вам его напомним.</source>
        <translation>Wrong login or password&#xd;
If you have forgotten your password, tell us and we will remind you of it.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="42"/>
        <source>Логин заблокирован&#xd;
Пожалуйста, свяжитесь с нами, чтобы устранить проблему.</source>
        <translation>Login blocked&#xd;
Please contact us to resolve the problem.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="43"/>
        <source>Флэш-СМС не поддерживаются</source>
        <translation>Flash SMS are not supported</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="44"/>
        <source>Нет сообщений для обработки</source>
        <translation>No messages to process</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="45"/>
        <source>Слишком много сообщений для обработки</source>
        <translation>Too many messages to process</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="47"/>
        <source>Неправильный адрес отправителя&#xd;
Если вы хотите использовать этот адрес отправителя, добавьте его в ваш список разрешенных адресов.&#xd;
По умолчанию разрешен только адрес &quot;TESTSMS&quot;.</source>
        <translation>Wrong sender address&#xd;
If you want to use this sender address, add it to your list of allowed addresses.&#xd;
By default only the address &quot;TESTSMS&quot; is allowed.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="51"/>
        <source>Недостаточный баланс&#xd;
Пополните баланс и завершите рассылку.</source>
        <translation>Insufficient balance&#xd;
Top up your balance and finish the mailing.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="53"/>
        <source>Не все сообщения еще обработаны&#xd;
Пожалуйста, попробуйте позже.</source>
        <translation>Not all messages have been processed yet&#xd;
Please try again later.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="61"/>
        <source>Некорректный идентификатор пакета сообщений</source>
        <translation>Invalid message packet identifier</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="62"/>
        <source>Ошибка при передаче сообщений</source>
        <translation>Error while transferring the messages</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="144"/>
        <source>Пустой логин&#xd;
Если у вас нет логина, зарегистрируйтесь.</source>
        <translation>Empty login&#xd;
If you do not have a login, please register.</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="180"/>
        <source>Невозможно открыть файл %1</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="183"/>
        <source>Невозможно сжать файл %1</source>
        <translation>Cannot compress file %1</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="192"/>
        <source>Невозможно прочитать файл %1</source>
        <translation>Cannot read file %1</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="373"/>
        <source>Ошибка распаковки данных</source>
        <translation>Data decompression error</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="377"/>
        <source>Невозможно создать файл %1</source>
        <translation>Cannot create file %1</translation>
    </message>
    <message>
        <location filename="../src/gateways/PacketSmsGateway.cpp" line="394"/>
        <source>Невозможно записать файл %1</source>
        <translation>Cannot write file %1</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqAnswers.cpp" line="50"/>
        <source>&quot;%1&quot; не является целым числом</source>
        <translation>&quot;%1&quot; is not an integer</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="40"/>
        <source>Некорректное флэш-СМС&#xd;
Флэш-СМС может содержать не более 70 кириллических символов или 160 латинских.</source>
        <translation>Invalid flash SMS&#xd;
A flash SMS may contain at most 70 Cyrillic or 160 Latin characters.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="47"/>
        <source>Некорректный номер телефона получателя&#xd;
Номер телефона должен быть задан в виде &quot;+79001234567&quot;.</source>
        <translation>Invalid recipient phone number&#xd;
The phone number must be given as &quot;+79001234567&quot;.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="49"/>
        <source>Пустое сообщение&#xd;
Текст сообщения должен быть задан.</source>
        <translation>Empty message&#xd;
The message text must be given.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="51"/>
        <source>Слишком длинное сообщение&#xd;
Сообщение не может состоять из слишком большого количества частей.</source>
        <translation>Message too long&#xd;
A message cannot consist of that many parts.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="53"/>
        <source>Сообщение отклонено&#xd;
Текст сообщения содержит запрещенные слова или отправка сообщений на этот номер телефона запрещена.</source>
        <translation>Message rejected&#xd;
The message text contains forbidden words, or sending messages to this phone number is forbidden.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="59"/>
        <source>Неуникальный адрес отправителя&#xd;
Этот адрес отправителя уже есть в вашем списке разрешенных адресов.</source>
        <translation>Sender address already in use&#xd;
This sender address is already in your list of allowed addresses.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="62"/>
        <source>Некорректный адрес отправителя&#xd;
В адресе отправителя может быть до 11 латинских символов или до 15 цифр.</source>
        <translation>Invalid sender address&#xd;
A sender address may have up to 11 Latin characters or up to 15 digits.</translation>
    </message>
    <message>
        <location filename="../src/gateways/ZeqSmsGateway.cpp" line="221"/>
        <source>Переполнение при вычислении срока жизни сообщения</source>
        <translation>Overflow while calculating the message lifetime</translation>
    </message>
    <message>
        <location filename="../src/modem/GsmModem.cpp" line="81"/>
        <source>%1 (неправильный номер телефона )</source>
        <translation>%1 (invalid phone number)</translation>
    </message>
    <message>
        <location filename="../src/modem/GsmModem.cpp" line="85"/>
        <source>Нет ответа от модема</source>
        <translation>No response from the modem</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="86"/>
        <source>Подходящее устройство не найдено</source>
        <translation>No suitable device found</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="88"/>
        <source>Невозможно подключиться к устройству (%s)</source>
        <translation>Cannot connect to the device (%s)</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="110"/>
        <source>Не удалось записать в порт %1: %2</source>
        <translation>Could not write to port %1: %2</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="227"/>
        <source>Невозможно подключиться к устройству (%1): %2</source>
        <translation>Cannot connect to the device (%1): %2</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="243"/>
        <source>Устройство (%s) не отвечает</source>
        <translation>The device (%s) does not answer</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="246"/>
        <source>Устройство (%s) не поддерживает СМС</source>
        <translation>The device (%s) does not support SMS</translation>
    </message>
    <message>
        <location filename="../src/modem/ModemConnection.cpp" line="379"/>
        <source>Не найдено ни одного подходящего COM-порта%1</source>
        <translation>No suitable COM port found%1</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="66"/>
        <source>Рассылка по этой группе уже идет в другом экземпляре программы.</source>
        <translation>A mailing to this group is already running in another instance of the program.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="94"/>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="129"/>
        <source>После отправки сообщений с баланса будет списано %s руб.&#xd;
Вы хотите начать рассылку?</source>
        <translation>%s RUB will be debited from the balance after the messages are sent.&#xd;
Do you want to start the mailing?</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="133"/>
        <source>После отправки сообщений с баланса будет списано %s СМС по тарифу.&#xd;
Вы хотите начать рассылку?</source>
        <translation>%s SMS will be debited from the balance at your rate after the messages are sent.&#xd;
Do you want to start the mailing?</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="155"/>
        <source>Рассылка запланирована на %1 %2</source>
        <translation>Mailing scheduled for %1 %2</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="166"/>
        <source>До начала осталось %1 суток %2</source>
        <translation>Starts in %1 days %2</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="167"/>
        <source>До начала осталось %1</source>
        <translation>Starts in %1</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="174"/>
        <source>Рассылка сообщений</source>
        <translation>Message mailing</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="240"/>
        <source>Рассылка приостановлена.</source>
        <translation>The mailing is paused.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="269"/>
        <source>Идет рассылка</source>
        <translation>Mailing in progress</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="269"/>
        <source>Рассылка</source>
        <translation>Mailing</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="298"/>
        <source>Рассылка остановлена пользователем</source>
        <translation>Mailing stopped by the user</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="330"/>
        <source>Невозможно создать файл: %1</source>
        <translation>Cannot create file: %1</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="372"/>
        <source>Ошибка записи в файл: %1</source>
        <translation>Error writing to file: %1</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="430"/>
        <source>Рассылка успешно выполнена.&#xd;
Передано сообщений: %s, частей: %s.</source>
        <translation>The mailing was completed successfully.&#xd;
Messages transferred: %s, parts: %s.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="435"/>
        <source>Отправка сообщений займет примерно %s мин.</source>
        <translation>Sending the messages will take about %s min.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="437"/>
        <source>Нажав кнопку &quot;Обновить статус&quot; на странице &quot;Контакты&quot;, можно будет проверить статус отправки и доставки сообщений.</source>
        <translation>You can check the sending and delivery status of the messages by clicking &quot;Update status&quot; on the &quot;Contacts&quot; page.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="445"/>
        <source>Рассылка успешно выполнена.&#xd;
Отправлено сообщений: %s, частей: %s.</source>
        <translation>The mailing was completed successfully.&#xd;
Messages sent: %s, parts: %s.</translation>
    </message>
    <message>
        <location filename="../src/runs/MailingRun.cpp" line="448"/>
        <source>Нажав кнопку &quot;Обновить статус&quot; на странице &quot;Контакты&quot;, можно будет проверить статус доставки сообщений.</source>
        <translation>You can check the delivery status of the messages by clicking &quot;Update status&quot; on the &quot;Contacts&quot; page.</translation>
    </message>
    <message>
        <location filename="../src/runs/RunSupport.cpp" line="79"/>
        <source>Недостаточный баланс&#xd;
Пополните баланс и выполните рассылку.</source>
        <translation>Insufficient balance&#xd;
Top up your balance and run the mailing.</translation>
    </message>
    <message>
        <location filename="../src/runs/RunTexts.cpp" line="23"/>
        <source>До конца осталось %1</source>
        <translation>Time left: %1</translation>
    </message>
    <message>
        <location filename="../src/runs/SingleSms.cpp" line="37"/>
        <source>Номер телефона должен быть задан!</source>
        <translation>The phone number must be specified!</translation>
    </message>
    <message>
        <location filename="../src/runs/SingleSms.cpp" line="40"/>
        <source>Номер телефона задан неверно!&#xd;
Номер телефона должен быть задан в виде &quot;+79001234567&quot;.</source>
        <translation>The phone number is invalid!&#xd;
The phone number must be in the form &quot;+79001234567&quot;.</translation>
    </message>
    <message>
        <location filename="../src/runs/SingleSms.cpp" line="43"/>
        <source>Текст сообщения должен быть задан!</source>
        <translation>The message text must be specified!</translation>
    </message>
    <message>
        <location filename="../src/runs/SingleSms.cpp" line="72"/>
        <source>Сообщение успешно отправлено.</source>
        <translation>The message was sent successfully.</translation>
    </message>
    <message>
        <location filename="../src/runs/StatusUpdate.cpp" line="126"/>
        <source>Идет обновление статуса</source>
        <translation>Updating status</translation>
    </message>
    <message>
        <location filename="../src/runs/StatusUpdate.cpp" line="126"/>
        <source>Обновление статуса</source>
        <translation>Status update</translation>
    </message>
    <message>
        <location filename="../src/runs/StatusUpdate.cpp" line="253"/>
        <source>Обновление статуса приостановлено.</source>
        <translation>The status update is paused.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="198"/>
        <source>Рассылка по файлу %s выполнена.</source>
        <translation>Mailing from file %s completed.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="199"/>
        <source>Выполняется рассылка сообщений по файлу %s.</source>
        <translation>Sending messages from file %s.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="226"/>
        <source>Файл %s еще записывается другой программой и будет обработан позже.</source>
        <translation>File %s is still being written by another program and will be processed later.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="229"/>
        <source>Невозможно загрузить файл %s</source>
        <translation>Cannot load file %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="246"/>
        <source>Файл %s обрабатывается другой копией программы и будет обработан позже.</source>
        <translation>File %s is being processed by another copy of the program and will be processed later.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="251"/>
        <source>Невозможно записать журнал рассылки %s: %s</source>
        <translation>Cannot write mailing journal %s: %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="259"/>
        <source>Строка 1 файла %s уже обработана ранее.</source>
        <translation>Line 1 of file %s has already been processed.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="261"/>
        <source>Строки 1–%s файла %s уже обработаны ранее.</source>
        <translation>Lines 1–%s of file %s have already been processed.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="274"/>
        <source>Формируется пакет сообщений.</source>
        <translation>Building the message packet.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="296"/>
        <source>Невозможно записать файл пакета</source>
        <translation>Cannot write the packet file</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="297"/>
        <source>Передается пакет сообщений.</source>
        <translation>Transferring the message packet.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="302"/>
        <source>Пакет сообщений передан успешно.</source>
        <translation>Message packet transferred successfully.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="305"/>
        <source>%1: Сообщение не отправлено. Ошибка: %2</source>
        <translation>%1: Message not sent. Error: %2</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="307"/>
        <source>Не отправлено сообщений из файла: %s.</source>
        <translation>Messages of the file not sent: %s.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="313"/>
        <source>Пакет сообщений не передан. Отправляем сообщения по одному...</source>
        <translation>Message packet not transferred. Sending messages one by one...</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="349"/>
        <source>Отправляется сообщение на номер %1</source>
        <translation>Sending a message to number %1</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="369"/>
        <source>Ошибка: %1; пробуем еще раз</source>
        <translation>Error: %1; retrying</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="388"/>
        <source>%1: Сообщение отправлено успешно.</source>
        <translation>%1: Message sent successfully.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="411"/>
        <source>Невозможно скопировать файл %s</source>
        <translation>Cannot copy the file %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="412"/>
        <source>Невозможно скопировать обработанные строки из файла %s</source>
        <translation>Cannot copy the processed lines of the file %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="430"/>
        <source>Файл %s скопирован в файл %s.</source>
        <translation>The file %s has been copied to the file %s.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="431"/>
        <source>Обработанные строки из файла %s скопированы в файл %s.</source>
        <translation>The processed lines of the file %s have been copied to the file %s.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="451"/>
        <source>Невозможно удалить файл %s</source>
        <translation>Cannot delete the file %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="452"/>
        <source>Невозможно удалить обработанные строки из файла %s</source>
        <translation>Cannot delete the processed lines of the file %s</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="457"/>
        <source>Обработанные строки из файла %s удалены.</source>
        <translation>The processed lines of the file %s have been deleted.</translation>
    </message>
    <message>
        <location filename="../src/sending/FileSending.cpp" line="457"/>
        <source>Файл %s удален.</source>
        <translation>The file %s has been deleted.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="51"/>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="52"/>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="250"/>
        <source>Ошибка при записи в файл. %1</source>
        <translation>Error writing to file. %1</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="344"/>
        <source>Ошибка при записи в файл.</source>
        <translation>Error writing to file.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="349"/>
        <source>Экспорт в Excel невозможен, так как программа Microsoft Excel не установлена. Если вы используете пакет OpenOffice, можно выполнить экспорт в CSV и открыть CSV файл с данными в программе OpenOffice Calc.</source>
        <translation>Export to Excel is not possible because Microsoft Excel is not installed. If you use OpenOffice, you can export to CSV and open the CSV file in OpenOffice Calc.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactExport.cpp" line="396"/>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <location filename="../src/store/ContactGroups.cpp" line="157"/>
        <source>Группа %1</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <location filename="../src/store/ContactGroups.cpp" line="203"/>
        <source>Все группы должны иметь разные названия.</source>
        <translation>All groups must have different names.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="73"/>
        <source>Телефон</source>
        <translation>Phone</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="75"/>
        <source>Дата добавления</source>
        <translation>Date added</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="76"/>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="79"/>
        <source>День рождения</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="86"/>
        <source>Поле %1</source>
        <translation>Field %1</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="101"/>
        <source>Не импортировано дублирующихся номеров: %s.</source>
        <translation>Duplicate numbers not imported: %s.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="103"/>
        <source>Не все данные были импортированы, так как некоторые значения не соответствуют формату колонок или соответствующие им колонки не найдены.</source>
        <translation>Not all data was imported because some values do not match the column format or their columns were not found.</translation>
    </message>
    <message>
        <location filename="../src/store/ContactImport.cpp" line="110"/>
        <source>В этой группе уже есть данные. При импорте все эти данные будут безвозвратно утеряны. Вы хотите удалить все старые данные и добавить новые?</source>
        <translation>This group already contains data. Importing will irretrievably delete all of it. Do you want to delete all the old data and add the new data?</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="63"/>
        <source>База данных открыта другой копией программы; закройте ее и повторите попытку</source>
        <translation>The database is open in another copy of the program; close it and try again</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="268"/>
        <source>Не удалось открыть базу данных: %1 (%2)</source>
        <translation>Could not open the database: %1 (%2)</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="310"/>
        <source>Файл базы данных не найден: %1</source>
        <translation>Database file not found: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="316"/>
        <source>Не удалось открыть базу данных: %1</source>
        <translation>Could not open the database: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="325"/>
        <source>Открытие базы данных отменено: %1</source>
        <translation>Opening the database was cancelled: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="328"/>
        <source>База данных удалена для создания новой: %1</source>
        <translation>The database was deleted to create a new one: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="338"/>
        <source>Файл базы данных уже существует: %1</source>
        <translation>Database file already exists: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="341"/>
        <source>Не удалось создать папку: %1</source>
        <translation>Could not create folder: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="348"/>
        <source>Не удалось создать базу данных: %1</source>
        <translation>Could not create the database: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="531"/>
        <source>Не удалось создать файл: %1</source>
        <translation>Could not create file: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="547"/>
        <source>Не удалось записать файл: %1</source>
        <translation>Could not write file: %1</translation>
    </message>
    <message>
        <location filename="../src/store/Database.cpp" line="569"/>
        <source>Не удалось заменить файл базы данных: %1</source>
        <translation>Could not replace the database file: %1</translation>
    </message>
    <message>
        <location filename="../src/store/FilterCompiler.cpp" line="534"/>
        <source>Ошибка в выражении фильтра.</source>
        <translation>Error in the filter expression.</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="84"/>
        <source>ДА</source>
        <translation>YES</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="85"/>
        <source>НЕТ</source>
        <translation>NO</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="196"/>
        <source>День рождения сегодня</source>
        <translation>Birthday today</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="199"/>
        <source>День рождения в этом месяце</source>
        <translation>Birthday this month</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="201"/>
        <source>Отправлены успешно</source>
        <translation>Sent successfully</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="202"/>
        <source>Не отправлены</source>
        <translation>Not sent</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="203"/>
        <source>Доставлены успешно</source>
        <translation>Delivered successfully</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="204"/>
        <source>Не доставлены</source>
        <translation>Not delivered</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="225"/>
        <source>Не равно</source>
        <translation>Does not equal</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="225"/>
        <source>Равно</source>
        <translation>Equals</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="226"/>
        <source>Не содержит</source>
        <translation>Does not contain</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="226"/>
        <source>Содержит</source>
        <translation>Contains</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="227"/>
        <source>Больше</source>
        <translation>Greater than</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="227"/>
        <source>Больше или равно</source>
        <translation>Greater than or equal to</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="228"/>
        <source>Меньше</source>
        <translation>Less than</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="228"/>
        <source>Меньше или равно</source>
        <translation>Less than or equal to</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="252"/>
        <source>%1 И %2</source>
        <translation>%1 AND %2</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="252"/>
        <source>%1 ИЛИ %2</source>
        <translation>%1 OR %2</translation>
    </message>
    <message>
        <location filename="../src/store/FilterExpression.cpp" line="260"/>
        <source>Поздравить с днем рождения</source>
        <translation>Send birthday greetings</translation>
    </message>
    <message>
        <location filename="../src/store/FilterState.cpp" line="38"/>
        <source>Все контакты</source>
        <translation>All contacts</translation>
    </message>
    <message>
        <location filename="../src/store/FilterState.cpp" line="40"/>
        <source>Фильтр: %1</source>
        <translation>Filter: %1</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="82"/>
        <source>Фамилия</source>
        <translation>Last name</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="83"/>
        <source>Имя</source>
        <translation>First name</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="84"/>
        <source>Отчество</source>
        <translation>Middle name</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="85"/>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="87"/>
        <source>Прочее %1</source>
        <translation>Other %1</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="99"/>
        <source>Доставлено</source>
        <translation>Delivered</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="100"/>
        <source>Дата отправки</source>
        <translation>Sent date</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="101"/>
        <source>Время отправки</source>
        <translation>Sent time</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="102"/>
        <source>Отправлено частей</source>
        <translation>Parts sent</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="103"/>
        <source>Ошибка отправки</source>
        <translation>Sending error</translation>
    </message>
    <message>
        <location filename="../src/store/GridColumns.cpp" line="107"/>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="13"/>
        <source>Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy</source>
        <translation>Invalid date format. The date must be in the format dd.MM.yyyy</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="57"/>
        <source>Значение должно быть числом.</source>
        <translation>The value must be a number.</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="81"/>
        <source>Неправильный формат времени. Время должно быть в формате hh:mm:ss</source>
        <translation>Wrong time format. The time must be in the format hh:mm:ss</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="102"/>
        <source>Введите &quot;Да&quot; или &quot;Нет&quot;.</source>
        <translation>Enter &quot;Yes&quot; or &quot;No&quot;.</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="118"/>
        <source>Повторный номер телефона</source>
        <translation>Duplicate phone number</translation>
    </message>
    <message>
        <location filename="../src/store/GridEditing.cpp" line="154"/>
        <source>(много)</source>
        <translation>(many)</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="48"/>
        <source>%1 на +%2</source>
        <translation>%1 to +%2</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="88"/>
        <source>Правило перевода номеров задано неверно!</source>
        <translation>The number conversion rule is invalid!</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="93"/>
        <source>Замена для заданного набора цифр номера уже существует!</source>
        <translation>A replacement for this sequence of digits already exists!</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="222"/>
        <source>Идет чистка номеров...</source>
        <translation>Cleaning up numbers...</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="222"/>
        <source>Чистка номеров</source>
        <translation>Number cleanup</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="333"/>
        <source>Удалено дублирующихся номеров: %s.</source>
        <translation>Duplicate numbers deleted: %s.</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneCleaning.cpp" line="334"/>
        <source>Не преобразовано дублирующихся номеров: %s.</source>
        <translation>Duplicate numbers not converted: %s.</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="21"/>
        <source>Файл занят другой программой!&#xd;
Если файл открыт в Excel, то закройте его и попробуйте еще раз.</source>
        <translation>The file is in use by another program!&#xd;
If the file is open in Excel, close it and try again.</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="27"/>
        <source>Файл не содержит данных!</source>
        <translation>The file contains no data!</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="32"/>
        <source>Файл имеет неправильный формат!</source>
        <translation>The file has an invalid format!</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="37"/>
        <source>Файл имеет неправильный формат: поле в кавычках, которое начинается в строке %s, длиннее %s символов.&#xd;
Проверьте, закрыта ли кавычка в этой строке.</source>
        <translation>The file has an invalid format: the quoted field that begins on line %s is longer than %s characters.&#xd;
Check whether the quote on that line is closed.</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="44"/>
        <source>Импорт из Excel невозможен, так как программа Microsoft Excel не установлена. Если вы используете пакет OpenOffice, можно сохранить данные из программы OpenOffice Calc в CSV файл и выполнить импорт из CSV.</source>
        <translation>Import from Excel is not possible because Microsoft Excel is not installed. If you use OpenOffice, you can save the data from OpenOffice Calc to a CSV file and import from CSV.</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="266"/>
        <source>(Нет)</source>
        <translation>(None)</translation>
    </message>
    <message>
        <location filename="../src/store/PhoneList.cpp" line="286"/>
        <source>Пожалуйста, выберите колонку с номером телефона</source>
        <translation>Please select the phone number column</translation>
    </message>
    <message>
        <location filename="../src/store/SavedFilters.cpp" line="54"/>
        <source>Фильтр с таким названием уже существует. Переписать существующий фильтр?</source>
        <translation>A filter with this name already exists. Overwrite the existing filter?</translation>
    </message>
    <message>
        <location filename="../src/store/SavedFilters.cpp" line="98"/>
        <source>Все фильтры должны иметь разные имена.</source>
        <translation>All filters must have different names.</translation>
    </message>
    <message>
        <location filename="../src/store/Schema.cpp" line="34"/>
        <source>Черный список</source>
        <translation>Black list</translation>
    </message>
    <message>
        <location filename="../src/store/Schema.cpp" line="41"/>
        <source>Не найдена папка данных</source>
        <translation>Data folder not found</translation>
    </message>
    <message>
        <location filename="../src/store/SheetSink.cpp" line="8"/>
        <source>В листе есть данные правее столбца IV. Импортировать можно не более 256 столбцов: удалите лишние столбцы или перенесите нужные данные левее.</source>
        <translation>The sheet has data to the right of column IV. At most 256 columns can be imported: delete the extra columns or move the data you need further left.</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="43"/>
        <source>Прокси-сервер...</source>
        <translation>Proxy server...</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="48"/>
        <source>Язык программы:</source>
        <translation>Program language:</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="75"/>
        <source>Скачать программу для удаленного доступа</source>
        <translation>Download the remote access program</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="83"/>
        <source>Путь к базе данных (для сохранения или восстановления базы данных):</source>
        <translation>Database path (to back up or restore the database):</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="90"/>
        <source>Открыть папку с базой данных</source>
        <translation>Open the database folder</translation>
    </message>
    <message>
        <location filename="../src/ui/AboutPage.cpp" line="96"/>
        <source>Внимание! Перед копированием файлов с базой данных надо обязательно закрыть программу.</source>
        <translation>Attention! Be sure to close the program before copying the database files.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="236"/>
        <source>Учетная запись</source>
        <translation>Account</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="250"/>
        <source>&lt; &amp;Назад</source>
        <translation>&lt; &amp;Back</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="253"/>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="308"/>
        <source>У Вас есть учетная запись (логин) в нашей системе?</source>
        <translation>Do you have an account (login) in our system?</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="311"/>
        <source>Н&amp;ет, создайте мне учетную запись и начислите бесплатные СМС для тестирования</source>
        <translation>&amp;No, create an account for me and credit me free SMS for testing</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="312"/>
        <source>Д&amp;а, у меня уже есть учетная запись</source>
        <translation>&amp;Yes, I already have an account</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="324"/>
        <source>А Вас как зовут?</source>
        <translation>And what is your name?</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="325"/>
        <source>Чтобы мы знали, как обращаться к Вам при общении.</source>
        <translation>So that we know how to address you.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="338"/>
        <source>Введите адрес Вашей электронной почты, логин и пароль</source>
        <translation>Enter your e-mail address, login and password</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="339"/>
        <source> все данные передаются по безопасному каналу</source>
        <translation> all data is sent over a secure channel</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="341"/>
        <source>Электронная почта</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="342"/>
        <source>Логин</source>
        <translation>Login</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="343"/>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="344"/>
        <source>Пароль еще раз</source>
        <translation>Password again</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="353"/>
        <source>Введите номер Вашего мобильного телефона</source>
        <translation>Enter your mobile phone number</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="354"/>
        <source>Мы отправим на него СМС с кодом, который Вам надо будет ввести далее.</source>
        <translation>We will send it an SMS with a code that you will enter next.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="356"/>
        <source>Мобильный телефон</source>
        <translation>Mobile phone</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="357"/>
        <source>Пример: 89001234567</source>
        <translation>Example: 89001234567</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="360"/>
        <source>Требуется, чтобы мы могли бесплатно начислить Вам 10 СМС для тестирования программы (на один номер телефона СМС начисляются только один раз).</source>
        <translation>We need it to credit you 10 free SMS for testing the program (SMS are credited to a phone number only once).</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="363"/>
        <source>Никаких списаний денег с Вашего телефона производится не будет. Мы просто отправим на него бесплатную СМС с кодом.</source>
        <translation>No money will be charged to your phone. We will just send it a free SMS with the code.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="373"/>
        <source>Дождитесь СМС с кодом и введите его</source>
        <translation>Wait for the SMS with the code and enter it</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="388"/>
        <source>Введите Ваши логин и пароль</source>
        <translation>Enter your login and password</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="392"/>
        <source>Вспомнить логин и пароль</source>
        <translation>Recover login and password</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="395"/>
        <source>Песочница: можно войти с логином demo и паролем demo.</source>
        <translation>Sandbox: you can log in with the login demo and the password demo.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="396"/>
        <source>Войти как demo</source>
        <translation>Log in as demo</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="406"/>
        <source>Введите адрес Вашей электронной почты</source>
        <translation>Enter your e-mail address</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="407"/>
        <source>Это должен быть адрес электронной почты, введенный Вами при регистрации.</source>
        <translation>It must be the e-mail address you entered when registering.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="408"/>
        <source>После проверки менеджером мы отправим на него Ваши логин и пароль.</source>
        <translation>After a manager has checked it, we will send your login and password to it.</translation>
    </message>
    <message>
        <location filename="../src/ui/AccountWizardDialog.cpp" line="565"/>
        <source>Песочница: код подтверждения — %1</source>
        <translation>Sandbox: confirmation code — %1</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="45"/>
        <source>Выбрать папку</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="53"/>
        <source>Следить за папкой:</source>
        <translation>Watch folder:</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="55"/>
        <source>После рассылки:</source>
        <translation>After sending:</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="57"/>
        <source>Переместить файл в другую папку</source>
        <translation>Move the file to another folder</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="57"/>
        <source>Удалить файл</source>
        <translation>Delete the file</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="61"/>
        <source>Перемещать файлы в папку:</source>
        <translation>Move files to folder:</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="63"/>
        <source>Сохранять лог-файл в папку:</source>
        <translation>Save the log file to folder:</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="68"/>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="69"/>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="70"/>
        <source>Отправлять сообщения из файлов папки каждую секунду</source>
        <translation>Send the messages of the folder's files every second</translation>
    </message>
    <message>
        <location filename="../src/ui/AutomationPage.cpp" line="71"/>
        <source>Остановить после сообщения, которое отправляется сейчас</source>
        <translation>Stop after the message being sent now</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="86"/>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="87"/>
        <source>Добавить контакт (Insert)</source>
        <translation>Add a contact (Insert)</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="96"/>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="97"/>
        <source>Удалить контакт (Delete)</source>
        <translation>Delete the contact (Delete)</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="108"/>
        <source>Фильтр...</source>
        <translation>Filter...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="115"/>
        <source>Колонки...</source>
        <translation>Columns...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="118"/>
        <source>Чистка...</source>
        <translation>Cleaning...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="119"/>
        <source>Привести номера телефонов группы к международному виду</source>
        <translation>Bring the phone numbers of the group into the international form</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="122"/>
        <source>Импорт...</source>
        <translation>Import...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="123"/>
        <source>Импортировать контакты из файла CSV или Excel</source>
        <translation>Import contacts from a CSV or Excel file</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="134"/>
        <source>Экспорт...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="141"/>
        <source>Шифрование...</source>
        <translation>Encryption...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="145"/>
        <source>Обновить статус</source>
        <translation>Update status</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="146"/>
        <source>Узнать, какие сообщения доставлены</source>
        <translation>Find out which messages were delivered</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="395"/>
        <source>Задать фильтр...</source>
        <translation>Set filter...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="397"/>
        <source>Отключить фильтр</source>
        <translation>Turn filter off</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="415"/>
        <source>Список фильтров:</source>
        <translation>Saved filters:</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="477"/>
        <source>Экспорт данных</source>
        <translation>Export data</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="531"/>
        <source>Файлы Excel (*.xlsx)</source>
        <translation>Excel files (*.xlsx)</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="610"/>
        <source>Отправить СМС...</source>
        <translation>Send SMS...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="611"/>
        <source>Добавить в черный список</source>
        <translation>Add to black list</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="640"/>
        <source>Добавить группу...</source>
        <translation>Add group...</translation>
    </message>
    <message>
        <location filename="../src/ui/ContactsPage.cpp" line="641"/>
        <source>Переименовать...</source>
        <translation>Rename...</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="27"/>
        <source>Действия при чистке номеров</source>
        <translation>Number cleaning actions</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="28"/>
        <source>Задайте действия при чистке номеров и определите правила перевода городских номеров в федеральные.</source>
        <translation>Choose what the cleaning does to the numbers and set the rules that turn local numbers into full ones.</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="33"/>
        <source>Удалить н&amp;еправильные символы из номеров</source>
        <translation>Remove &amp;invalid characters from the numbers</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="36"/>
        <source>Заменить &amp;8 в начале номеров на телефонный код страны</source>
        <translation>Replace a leading &amp;8 with the country calling code</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="45"/>
        <source>Перевод городских номеров в федеральные</source>
        <translation>Local numbers into full numbers</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="47"/>
        <source>&amp;Заменить в начале коротких номеров</source>
        <translation>&amp;Replace at the start of short numbers</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="54"/>
        <source>&amp;Добавить...</source>
        <translation>&amp;Add...</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="55"/>
        <source>&amp;Изменить...</source>
        <translation>&amp;Edit...</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="56"/>
        <source>&amp;Удалить</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="57"/>
        <source>В&amp;верх</source>
        <translation>Move &amp;up</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="58"/>
        <source>В&amp;низ</source>
        <translation>Move dow&amp;n</translation>
    </message>
    <message>
        <location filename="../src/ui/ConvertPhonesDialog.cpp" line="70"/>
        <source>Удалить ду&amp;блирующиеся номера, если такие появятся при чистке</source>
        <translation>Delete duplicate num&amp;bers if the cleaning produces any</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="16"/>
        <source>Открытие базы данных</source>
        <translation>Opening the database</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="18"/>
        <source>Ввод пароля</source>
        <translation>Password entry</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="19"/>
        <source>База данных зашифрована. Чтобы ее открыть, требуется ввести пароль, который был задан при ее шифровании. Если пароль утерян, то восстановить старую базу данных невозможно, но можно создать новую.</source>
        <translation>The database is encrypted. To open it, enter the password that was set when it was encrypted. If the password is lost, the old database cannot be recovered, but you can create a new one.</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="25"/>
        <source>Введите пароль:</source>
        <translation>Enter password:</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="28"/>
        <source>Создать новую</source>
        <translation>Create new</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="44"/>
        <source>Будьте внимательны!&#xd;
При создании новой базы все старые данные будут безвозвратно утеряны.&#xd;
&#xd;
Вы действительно хотите создать новую базу данных?</source>
        <translation>Be careful!&#xd;
Creating a new database will irretrievably delete all old data.&#xd;
&#xd;
Do you really want to create a new database?</translation>
    </message>
    <message>
        <location filename="../src/ui/DbPasswordDialog.cpp" line="50"/>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="../src/ui/DbSettingsDialog.cpp" line="18"/>
        <source>Шифрование базы данных</source>
        <translation>Database encryption</translation>
    </message>
    <message>
        <location filename="../src/ui/DbSettingsDialog.cpp" line="21"/>
        <source>ВНИМАНИЕ: Обязательно сохраните пароль. В случае утери пароля восстановить базу данных будет невозможно.</source>
        <translation>WARNING: Be sure to keep the password. If the password is lost, the database cannot be recovered.</translation>
    </message>
    <message>
        <location filename="../src/ui/DbSettingsDialog.cpp" line="23"/>
        <source>Шифровать базу данных</source>
        <translation>Encrypt the database</translation>
    </message>
    <message>
        <location filename="../src/ui/DbSettingsDialog.cpp" line="27"/>
        <source>Пароль:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location filename="../src/ui/DbSettingsDialog.cpp" line="29"/>
        <source>Пароль еще раз:</source>
        <translation>Password again:</translation>
    </message>
    <message>
        <location filename="../src/ui/DialogParts.cpp" line="44"/>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../src/ui/EditListDialog.cpp" line="19"/>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <location filename="../src/ui/EditListDialog.cpp" line="30"/>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../src/ui/FieldSelectionDialog.cpp" line="27"/>
        <source>&amp;Выбрать все</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <location filename="../src/ui/FieldSelectionDialog.cpp" line="28"/>
        <source>&amp;Снять выбор</source>
        <translation>&amp;Clear all</translation>
    </message>
    <message>
        <location filename="../src/ui/FieldSelectionDialog.cpp" line="48"/>
        <source>Выбор колонок</source>
        <translation>Choose columns</translation>
    </message>
    <message>
        <location filename="../src/ui/FieldSelectionDialog.cpp" line="53"/>
        <source>Выбор колонок для экспорта данных</source>
        <translation>Choose columns to export</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="23"/>
        <source>Фильтр контактов</source>
        <translation>Contact filter</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="26"/>
        <source>Фильтр списка контактов</source>
        <translation>Contact list filter</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="26"/>
        <source>Фильтр черного списка контактов</source>
        <translation>Black list filter</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="27"/>
        <source>Если вы будете часто использовать этот фильтр, то можете его сохранить. Тогда он будет доступен из выпадающего меню под кнопкой &quot;Фильтр&quot;.</source>
        <translation>If you use this filter often, you can save it. It will then be available from the drop-down menu of the &quot;Filter&quot; button.</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="30"/>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="57"/>
        <source>Все условия должны выполняться</source>
        <translation>All conditions must be met</translation>
    </message>
    <message>
        <location filename="../src/ui/FilterDialog.cpp" line="58"/>
        <source>Одно из условий должно выполняться</source>
        <translation>Any one of the conditions must be met</translation>
    </message>
    <message>
        <location filename="../src/ui/FolderChooser.cpp" line="30"/>
        <source>&quot;%s&quot; is an invalid path</source>
        <translation>&quot;%s&quot; is an invalid path</translation>
    </message>
    <message>
        <location filename="../src/ui/HeaderBand.cpp" line="41"/>
        <source>Песочница: настоящие СМС не отправляются</source>
        <translation>Sandbox: no real SMS are sent</translation>
    </message>
    <message>
        <location filename="../src/ui/HelpWindow.cpp" line="33"/>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../src/ui/HelpWindow.cpp" line="43"/>
        <source>Найти в справке</source>
        <translation>Search the help</translation>
    </message>
    <message>
        <location filename="../src/ui/HelpWindow.cpp" line="44"/>
        <source>Enter или F3 — следующее место, Shift+F3 — предыдущее</source>
        <translation>Enter or F3 — next place, Shift+F3 — previous one</translation>
    </message>
    <message>
        <location filename="../src/ui/HelpWindow.cpp" line="153"/>
        <source>Найдено совпадений: %1</source>
        <translation>Matches found: %1</translation>
    </message>
    <message>
        <location filename="../src/ui/HelpWindow.cpp" line="153"/>
        <source>Ничего не найдено</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="38"/>
        <source>Файл:</source>
        <translation>File:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="42"/>
        <source>Выбрать...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="59"/>
        <source>Отметьте, если первая строка содержит названия колонок:</source>
        <translation>Tick if the first line holds the column names:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="62"/>
        <source>Колонка с номером телефона:</source>
        <translation>Column with the phone number:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="69"/>
        <source>Заменить 8 в начале номеров на телефонный код страны:</source>
        <translation>Replace a leading 8 by the country calling code:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="70"/>
        <source>Колонка с датой рождения:</source>
        <translation>Column with the birthday:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="74"/>
        <source>Колонка с причиной:</source>
        <translation>Column with the reason:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="79"/>
        <source>Добавить импортированные контакты к существующим:</source>
        <translation>Add the imported contacts to those already there:</translation>
    </message>
    <message>
        <location filename="../src/ui/ImportDialog.cpp" line="81"/>
        <source>Не удалять дублирующиеся номера:</source>
        <translation>Keep duplicate numbers:</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="50"/>
        <source>Итоги рассылки:</source>
        <translation>Mailing outcome:</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="53"/>
        <source>Итоги рассылки по контактам группы; доставку узнает &quot;Обновить статус&quot;</source>
        <translation>The mailing's outcome over the group's contacts; &quot;Update status&quot; finds out the delivery</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="61"/>
        <source>Разослать</source>
        <translation>Send out</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="63"/>
        <source>Запланировать...</source>
        <translation>Schedule...</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="64"/>
        <source>Начать рассылку в заданное время</source>
        <translation>Start the mailing at a chosen time</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="79"/>
        <source>Телефон и сообщение</source>
        <translation>Phone and message</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="79"/>
        <source>Частей</source>
        <translation>Parts</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="80"/>
        <source>Сколько СМС займет сообщение</source>
        <translation>How many SMS the message takes</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="90"/>
        <source>&lt;&lt; Первые</source>
        <translation>&lt;&lt; First</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="91"/>
        <source>&lt; Предыдущие</source>
        <translation>&lt; Previous</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="92"/>
        <source>Следующие &gt;</source>
        <translation>Next &gt;</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="93"/>
        <source>Последние &gt;&gt;</source>
        <translation>Last &gt;&gt;</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="145"/>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../src/ui/MailingPage.cpp" line="177"/>
        <source>Подсчет количества СМС и стоимости...</source>
        <translation>Counting the SMS parts and the cost...</translation>
    </message>
    <message>
        <location filename="../src/ui/MainWindow.cpp" line="48"/>
        <source>%1 — песочница</source>
        <translation>%1 — sandbox</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="98"/>
        <source>Текст сообщения</source>
        <translation>Message text</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="139"/>
        <source>Шаблоны</source>
        <translation>Templates</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="148"/>
        <source>Вставить поле</source>
        <translation>Insert field</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="149"/>
        <source>Вставить в текст выражение для колонки контакта</source>
        <translation>Insert the expression of a contact column into the text</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="182"/>
        <source>Пример сообщения</source>
        <translation>Example message</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="187"/>
        <source>Отправить тестовое СМС</source>
        <translation>Send a test SMS</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="188"/>
        <source>Отправить одно СМС на любой номер; в группе ничего не меняется</source>
        <translation>Send one SMS to any number; nothing in the group changes</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="201"/>
        <source>От кого:</source>
        <translation>From:</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="204"/>
        <source>Адрес отправителя</source>
        <translation>Sender address</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="205"/>
        <source>Адрес отправителя, который увидят получатели</source>
        <translation>The sender address recipients will see</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="212"/>
        <source>Добавить адрес отправителя</source>
        <translation>Add sender address</translation>
    </message>
    <message>
        <location filename="../src/ui/MessagePage.cpp" line="359"/>
        <source>Алфавит: %s</source>
        <translation>Alphabet: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/NameDialog.cpp" line="15"/>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../src/ui/OutcomeBar.cpp" line="20"/>
        <source>Доставлено: %s</source>
        <translation>Delivered: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/OutcomeBar.cpp" line="22"/>
        <source>Ожидают доставки: %s</source>
        <translation>Awaiting delivery: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/OutcomeBar.cpp" line="24"/>
        <source>Не доставлено: %s</source>
        <translation>Not delivered: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/OutcomeBar.cpp" line="26"/>
        <source>Не отправлено: %s</source>
        <translation>Not sent: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/OutcomeBar.cpp" line="28"/>
        <source>В черном списке: %s</source>
        <translation>Black-listed: %s</translation>
    </message>
    <message>
        <location filename="../src/ui/PhoneConversionRuleDialog.cpp" line="23"/>
        <source>Правило перевода номеров</source>
        <translation>Number conversion rule</translation>
    </message>
    <message>
        <location filename="../src/ui/PhoneConversionRuleDialog.cpp" line="25"/>
        <source>Заменить в начале коротких номеров</source>
        <translation>Replace at the start of short numbers</translation>
    </message>
    <message>
        <location filename="../src/ui/PhoneConversionRuleDialog.cpp" line="40"/>
        <source>на</source>
        <translation>to</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="19"/>
        <source>Настройки прокси-сервера</source>
        <translation>Proxy server settings</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="22"/>
        <source>Уточнить настройки прокси-сервера вы можете у системного администратора. Прокси-сервер дожен быть задан в формате Адрес:Порт.</source>
        <translation>Ask your system administrator for the proxy server settings. The proxy server must be specified as Address:Port.</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="24"/>
        <source>Использовать прокси-сервер</source>
        <translation>Use a proxy server</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="27"/>
        <source>Прокси-сервер:</source>
        <translation>Proxy server:</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="30"/>
        <source>Логин:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <location filename="../src/ui/ProxySettingsDialog.cpp" line="122"/>
        <source>Прокси-сервер должен быть задан!</source>
        <translation>The proxy server must be specified!</translation>
    </message>
    <message>
        <location filename="../src/ui/ScheduleDialog.cpp" line="16"/>
        <source>Планирование рассылки</source>
        <translation>Scheduling the mailing</translation>
    </message>
    <message>
        <location filename="../src/ui/ScheduleDialog.cpp" line="19"/>
        <source>Введите дату и время, когда надо начать рассылку.</source>
        <translation>Enter the date and time when the mailing should start.</translation>
    </message>
    <message>
        <location filename="../src/ui/ScheduleDialog.cpp" line="24"/>
        <source>Дата:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <location filename="../src/ui/ScheduleDialog.cpp" line="27"/>
        <source>Время:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <location filename="../src/ui/SendMessageDialog.cpp" line="16"/>
        <source>Отправка СМС</source>
        <translation>Sending an SMS</translation>
    </message>
    <message>
        <location filename="../src/ui/SendMessageDialog.cpp" line="18"/>
        <source>Отправка тестового СМС</source>
        <translation>Sending a test SMS</translation>
    </message>
    <message>
        <location filename="../src/ui/SendMessageDialog.cpp" line="19"/>
        <source>Введите номер телефона получателя и текст сообщения для отправки СМС.</source>
        <translation>Enter the recipient's phone number and the text of the message to send.</translation>
    </message>
    <message>
        <location filename="../src/ui/SendMessageDialog.cpp" line="25"/>
        <source>Сообщение:</source>
        <translation>Message:</translation>
    </message>
    <message>
        <location filename="../src/ui/StepPage.cpp" line="28"/>
        <source>Этот раздел появится в следующей версии программы.</source>
        <translation>This section comes in the next version of the program.</translation>
    </message>
    <message>
        <location filename="../src/ui/UnexpectedError.cpp" line="29"/>
        <source>Непредвиденная ошибка: &#xd;
%1&#xd;
Пожалуйста, сообщите нам, как вы получили эту ошибку. Спасибо!</source>
        <translation>Unexpected error: &#xd;
%1&#xd;
Please let us know how you got this error. Thank you!</translation>
    </message>
    <message>
        <location filename="../src/ui/WindowProgram.cpp" line="50"/>
        <source>Окно программы не может открыться: нет графического дисплея (переменная DISPLAY не задана или дисплей недоступен). Без окна рассылку из папки выполняет автоматизация: pelicast -auto:&lt;папка&gt; [-autolog:&lt;папка&gt;]</source>
        <translation>The program window cannot open: there is no graphical display (the DISPLAY variable is not set or the display is unavailable). Without a window, mailing from a folder is done by the automation: pelicast -auto:&lt;folder&gt; [-autolog:&lt;folder&gt;]</translation>
    </message>
</context>
</TS>
