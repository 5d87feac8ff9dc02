<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA" sourcelanguage="ru_RU">
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1
File not found.
Please verify the correct file name was given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecoveryBox</name>
    <message>
        <source>Восстановить несохранённый конверт от %1?</source>
        <extracomment>English: Recover the unsaved envelope from %1?</extracomment>
        <translation>Відновити незбережений конверт від %1?</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <extracomment>English: Recover</extracomment>
        <translation>Відновити</translation>
    </message>
    <message>
        <source>Удалить</source>
        <extracomment>English: Delete</extracomment>
        <translation>Видалити</translation>
    </message>
    <message>
        <source>Позже</source>
        <extracomment>English: Later</extracomment>
        <translation>Пізніше</translation>
    </message>
</context>
<context>
    <name>SaveChangesBox</name>
    <message>
        <source>Сохранить изменения?</source>
        <extracomment>English: Save changes to the envelope?</extracomment>
        <translation>Зберегти зміни?</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <extracomment>English: Save</extracomment>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <extracomment>English: Don&apos;t save</extracomment>
        <translation>Не зберігати</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>TPageSetupDialog</name>
    <message>
        <source> мм</source>
        <extracomment>English: &quot; mm&quot;</extracomment>
        <translation> мм</translation>
    </message>
</context>
<context>
    <name>tovrell::TFileDialogComponent</name>
    <message>
        <source>Open file</source>
        <translation>Відкрити файл</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Зберегти файл</translation>
    </message>
    <message>
        <source>Open picture</source>
        <translation>Відкрити малюнок</translation>
    </message>
    <message>
        <source>All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf</source>
        <translation>Усі (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Растрові зображення (*.bmp)|*.bmp|Значки (*.ico)|*.ico|Розширені метафайли (*.emf)|*.emf|Метафайли (*.wmf)|*.wmf</translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <extracomment>English: Export PDF</extracomment>
        <translation>Експорт у PDF</translation>
    </message>
    <message>
        <source>Данные для рассылки</source>
        <extracomment>English: Mail merge data</extracomment>
        <translation>Дані для розсилки</translation>
    </message>
    <message>
        <source>Все рисунки</source>
        <extracomment>English: All pictures</extracomment>
        <translation>Усі малюнки</translation>
    </message>
    <message>
        <source>Все данные адресов|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Данные таблицы (CSV)|*.csv;*.tsv;*.txt|Контакты (vCard)|*.vcf|Таблицы (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</source>
        <extracomment>English: All address data|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Spreadsheet data (CSV)|*.csv;*.tsv;*.txt|Contacts (vCard)|*.vcf|Spreadsheets (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</extracomment>
        <translation>Усі дані адрес|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Дані таблиці (CSV)|*.csv;*.tsv;*.txt|Контакти (vCard)|*.vcf|Таблиці (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</translation>
    </message>
</context>
<context>
    <name>tovrell::TForm1</name>
    <message>
        <source>Заголовок</source>
        <extracomment>English: Heading</extracomment>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Текст</source>
        <extracomment>English: Text</extracomment>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Блок %1</source>
        <extracomment>English: Block %1</extracomment>
        <translation>Блок %1</translation>
    </message>
    <message>
        <source>Прокрутка текста блока %1</source>
        <extracomment>English: Scroll the text of block %1</extracomment>
        <translation>Прокручування тексту блоку %1</translation>
    </message>
    <message>
        <source>Предварительный просмотр конверта</source>
        <extracomment>English: Envelope preview</extracomment>
        <translation>Попередній перегляд конверта</translation>
    </message>
    <message>
        <source>Конверт</source>
        <extracomment>English: Envelope</extracomment>
        <translation>Конверт</translation>
    </message>
    <message>
        <source>Прокрутка просмотра конверта</source>
        <extracomment>English: Scroll the envelope preview</extracomment>
        <translation>Прокручування перегляду конверта</translation>
    </message>
    <message>
        <source>Открыть</source>
        <extracomment>English: Open</extracomment>
        <translation>Відкрити</translation>
    </message>
    <message>
        <source>Открыть конверт из файла</source>
        <extracomment>English: Open an envelope from a file</extracomment>
        <translation>Відкрити конверт із файлу</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <extracomment>English: Save</extracomment>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Сохранить конверт в файл</source>
        <extracomment>English: Save the envelope to a file</extracomment>
        <translation>Зберегти конверт у файл</translation>
    </message>
    <message>
        <source>Рисунок</source>
        <extracomment>English: Picture</extracomment>
        <translation>Малюнок</translation>
    </message>
    <message>
        <source>Поместить рисунок на лицевую сторону конверта</source>
        <extracomment>English: Put a picture on the face of the envelope</extracomment>
        <translation>Розмістити малюнок на лицьовому боці конверта</translation>
    </message>
    <message>
        <source>Печать</source>
        <extracomment>English: Print</extracomment>
        <translation>Друк</translation>
    </message>
    <message>
        <source>Напечатать конверт</source>
        <extracomment>English: Print the envelope</extracomment>
        <translation>Надрукувати конверт</translation>
    </message>
    <message>
        <source>Поднять блок %1</source>
        <extracomment>English: Move block %1 up</extracomment>
        <translation>Підняти блок %1</translation>
    </message>
    <message>
        <source>Опустить блок %1</source>
        <extracomment>English: Move block %1 down</extracomment>
        <translation>Опустити блок %1</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по левому краю</source>
        <extracomment>English: Align block %1 left</extracomment>
        <translation>Вирівняти блок %1 ліворуч</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по центру</source>
        <extracomment>English: Centre block %1</extracomment>
        <translation>Вирівняти блок %1 по центру</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по правому краю</source>
        <extracomment>English: Align block %1 right</extracomment>
        <translation>Вирівняти блок %1 праворуч</translation>
    </message>
    <message>
        <source>Шрифт блока %1</source>
        <extracomment>English: Font of block %1</extracomment>
        <translation>Шрифт блоку %1</translation>
    </message>
    <message>
        <source>Параметры страницы…</source>
        <extracomment>English: Page setup…</extracomment>
        <translation>Параметри сторінки…</translation>
    </message>
    <message>
        <source>Предварительный просмотр…</source>
        <extracomment>English: Print preview…</extracomment>
        <translation>Попередній перегляд…</translation>
    </message>
    <message>
        <source>Экспорт в PDF…</source>
        <extracomment>English: Export PDF…</extracomment>
        <translation>Експорт у PDF…</translation>
    </message>
    <message>
        <source>Рассылка…</source>
        <extracomment>English: Mail merge…</extracomment>
        <translation>Розсилка…</translation>
    </message>
    <message>
        <source>Загрузка рисунка…</source>
        <extracomment>English: Loading the picture…</extracomment>
        <translation>Завантаження малюнка…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>В буфере обмена нет рисунка</source>
        <extracomment>English: There is no picture on the clipboard</extracomment>
        <translation>У буфері обміну немає малюнка</translation>
    </message>
    <message>
        <source>Последние документы</source>
        <extracomment>English: Recent documents</extracomment>
        <translation>Останні документи</translation>
    </message>
    <message>
        <source>Вставить рисунок</source>
        <extracomment>English: Paste picture</extracomment>
        <translation>Вставити малюнок</translation>
    </message>
    <message>
        <source>Копировать конверт</source>
        <extracomment>English: Copy envelope</extracomment>
        <translation>Копіювати конверт</translation>
    </message>
    <message>
        <source>Создать по образцу…</source>
        <extracomment>English: New from template…</extracomment>
        <translation>Створити за зразком…</translation>
    </message>
    <message>
        <source>Сохранить как образец…</source>
        <extracomment>English: Save as template…</extracomment>
        <translation>Зберегти як зразок…</translation>
    </message>
</context>
<context>
    <name>tovrell::TMailMergeDialog</name>
    <message>
        <source>Рассылка</source>
        <extracomment>English: Mail merge</extracomment>
        <translation>Розсилка</translation>
    </message>
    <message>
        <source>Данные:</source>
        <extracomment>English: Data:</extracomment>
        <translation>Дані:</translation>
    </message>
    <message>
        <source>Выбрать…</source>
        <extracomment>English: Choose…</extracomment>
        <translation>Вибрати…</translation>
    </message>
    <message>
        <source>Столбцы: скопируйте поле в текст блока</source>
        <extracomment>English: Columns: copy a field into a block&apos;s text</extracomment>
        <translation>Стовпці: скопіюйте поле в текст блоку</translation>
    </message>
    <message>
        <source>Копировать поле</source>
        <extracomment>English: Copy field</extracomment>
        <translation>Копіювати поле</translation>
    </message>
    <message>
        <source>Строка:</source>
        <extracomment>English: Row:</extracomment>
        <translation>Рядок:</translation>
    </message>
    <message>
        <source>‹ Назад</source>
        <extracomment>English: ‹ Previous</extracomment>
        <translation>‹ Назад</translation>
    </message>
    <message>
        <source>Вперёд ›</source>
        <extracomment>English: Next ›</extracomment>
        <translation>Вперед ›</translation>
    </message>
    <message>
        <source>Строки, которые нельзя объединить (они будут пропущены):</source>
        <extracomment>English: Rows that cannot be merged (they are left out):</extracomment>
        <translation>Рядки, які не можна об’єднати (їх буде пропущено):</translation>
    </message>
    <message>
        <source>Напечатать все…</source>
        <extracomment>English: Print all…</extracomment>
        <translation>Надрукувати всі…</translation>
    </message>
    <message>
        <source>Экспорт в PDF…</source>
        <extracomment>English: Export PDF…</extracomment>
        <translation>Експорт у PDF…</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <extracomment>English: Close</extracomment>
        <translation>Закрити</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <extracomment>English: Rows: %1</extracomment>
        <translation>Рядків: %1</translation>
    </message>
    <message>
        <source>, проверка…</source>
        <extracomment>English: , checking…</extracomment>
        <translation>, перевірка…</translation>
    </message>
    <message>
        <source>, нельзя объединить: %1</source>
        <extracomment>English: , cannot be merged: %1</extracomment>
        <translation>, не можна об’єднати: %1</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Печать конвертов…</source>
        <extracomment>English: Printing the envelopes…</extracomment>
        <translation>Друк конвертів…</translation>
    </message>
    <message>
        <source>Экспорт конвертов в PDF…</source>
        <extracomment>English: Exporting the envelopes to PDF…</extracomment>
        <translation>Експорт конвертів у PDF…</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <extracomment>English: … and %1 more</extracomment>
        <translation>… і ще %1</translation>
    </message>
    <message>
        <source>Сначала выберите файл данных: по его строкам делаются конверты</source>
        <extracomment>English: Choose a data file first: its rows make the envelopes</extracomment>
        <translation>Спершу виберіть файл даних: за його рядками робляться конверти</translation>
    </message>
    <message>
        <source>Строки ещё проверяются, попробуйте чуть позже</source>
        <extracomment>English: The rows are still being checked; try again in a moment</extracomment>
        <translation>Рядки ще перевіряються, спробуйте трохи згодом</translation>
    </message>
    <message>
        <source>Ни одну строку данных нельзя объединить</source>
        <extracomment>English: No row of the data can be merged</extracomment>
        <translation>Жоден рядок даних не можна об’єднати</translation>
    </message>
    <message>
        <source>Кодировка:</source>
        <extracomment>English: Encoding:</extracomment>
        <translation>Кодування:</translation>
    </message>
    <message>
        <source>Определить</source>
        <extracomment>English: Detect</extracomment>
        <translation>Визначити</translation>
    </message>
    <message>
        <source>Разделитель:</source>
        <extracomment>English: Separator:</extracomment>
        <translation>Роздільник:</translation>
    </message>
    <message>
        <source>Запятая</source>
        <extracomment>English: Comma</extracomment>
        <translation>Кома</translation>
    </message>
    <message>
        <source>Точка с запятой</source>
        <extracomment>English: Semicolon</extracomment>
        <translation>Крапка з комою</translation>
    </message>
    <message>
        <source>Табуляция</source>
        <extracomment>English: Tab</extracomment>
        <translation>Табуляція</translation>
    </message>
    <message>
        <source>Лист:</source>
        <extracomment>English: Sheet:</extracomment>
        <translation>Аркуш:</translation>
    </message>
</context>
<context>
    <name>tovrell::TPageSetupDialog</name>
    <message>
        <source>Параметры страницы</source>
        <extracomment>English: Page setup</extracomment>
        <translation>Параметри сторінки</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <extracomment>English: Scale</extracomment>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>По размеру страницы</source>
        <extracomment>English: Fit to page</extracomment>
        <translation>За розміром сторінки</translation>
    </message>
    <message>
        <source>Фактический размер</source>
        <extracomment>English: Actual size</extracomment>
        <translation>Фактичний розмір</translation>
    </message>
    <message>
        <source>Сдвиг</source>
        <extracomment>English: Offset</extracomment>
        <translation>Зсув</translation>
    </message>
    <message>
        <source>Вправо:</source>
        <extracomment>English: Right:</extracomment>
        <translation>Праворуч:</translation>
    </message>
    <message>
        <source>Вниз:</source>
        <extracomment>English: Down:</extracomment>
        <translation>Донизу:</translation>
    </message>
    <message>
        <source>Пробная страница</source>
        <extracomment>English: Test page</extracomment>
        <translation>Пробна сторінка</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Качество печати</source>
        <extracomment>English: Print quality</extracomment>
        <translation>Якість друку</translation>
    </message>
    <message>
        <source>Чётко</source>
        <extracomment>English: Sharp</extracomment>
        <translation>Чітко</translation>
    </message>
    <message>
        <source>Как на экране</source>
        <extracomment>English: Exact pixels</extracomment>
        <translation>Як на екрані</translation>
    </message>
</context>
<context>
    <name>tovrell::TPrintPreviewDialog</name>
    <message>
        <source>Предварительный просмотр</source>
        <extracomment>English: Print preview</extracomment>
        <translation>Попередній перегляд</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <extracomment>English: Close</extracomment>
        <translation>Закрити</translation>
    </message>
</context>
<context>
    <name>tovrell::TPrintSetupDialog</name>
    <message>
        <source>Print setup</source>
        <translation>Налаштування друку</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Властивості</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Printer:</source>
        <translation>Принтер:</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinCaptionBar</name>
    <message>
        <source>Restore</source>
        <translation>Відновити</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Згорнути</translation>
    </message>
    <message>
        <source>Roll up</source>
        <translation>Згорнути в заголовок</translation>
    </message>
    <message>
        <source>Close	Alt+F4</source>
        <translation>Закрити	Alt+F4</translation>
    </message>
    <message>
        <source>Window menu</source>
        <translation>Меню вікна</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрити</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinEdit</name>
    <message>
        <source>«%1»</source>
        <extracomment>English: “%1”</extracomment>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>%1 нельзя сохранить в документе Tovrell: вставлено остальное</source>
        <extracomment>English: %1 cannot be stored in a Tovrell document: the rest was pasted</extracomment>
        <translation>%1 не можна зберегти в документі Tovrell: решту вставлено</translation>
    </message>
    <message>
        <source>%1 нельзя сохранить в документе Tovrell</source>
        <extracomment>English: %1 cannot be stored in a Tovrell document</extracomment>
        <translation>%1 не можна зберегти в документі Tovrell</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinFontDialog</name>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Other...</source>
        <translation>Інший...</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> пт</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Накреслення</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Жирний</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Підкреслений</translation>
    </message>
    <message>
        <source>Strike-out</source>
        <translation>Закреслений</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Шрифт:</translation>
    </message>
    <message>
        <source>Script:</source>
        <translation>Набір символів:</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Колір:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Розмір:</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Зразок</translation>
    </message>
    <message>
        <source>Character set %1</source>
        <translation>Набір символів %1</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Власний</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Колір</translation>
    </message>
    <message>
        <source>Western</source>
        <translation>Західний</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Типовий</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Символьний</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Японський</translation>
    </message>
    <message>
        <source>Hangul</source>
        <translation>Корейський</translation>
    </message>
    <message>
        <source>Chinese (simplified)</source>
        <translation>Китайський (спрощений)</translation>
    </message>
    <message>
        <source>Chinese (traditional)</source>
        <translation>Китайський (традиційний)</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Грецький</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Турецький</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>В’єтнамський</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Іврит</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Арабський</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>Балтійський</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Кирилиця</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Тайський</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>Центральноєвропейський</translation>
    </message>
    <message>
        <source>OEM/DOS</source>
        <translation>OEM/DOS</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Чорний</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Темно-бордовий</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Зелений</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Оливковий</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Темно-синій</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Пурпуровий</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Бірюзовий</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Сірий</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Сріблястий</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Червоний</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Салатовий</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Жовтий</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Синій</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Фуксія</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Блакитний</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Білий</translation>
    </message>
    <message>
        <source>Window text</source>
        <translation>Текст вікна</translation>
    </message>
</context>
<context>
    <name>tovrell::TTemplateGallery</name>
    <message>
        <source>Создать по образцу</source>
        <extracomment>English: New from template</extracomment>
        <translation>Створити за зразком</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>tovrell::TTemplateNameDialog</name>
    <message>
        <source>Сохранить как образец</source>
        <extracomment>English: Save as template</extracomment>
        <translation>Зберегти як зразок</translation>
    </message>
    <message>
        <source>Имя образца:</source>
        <extracomment>English: Template name:</extracomment>
        <translation>Назва зразка:</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Образец «%1» уже есть. Заменить его?</source>
        <extracomment>English: There is a template called “%1” already. Replace it?</extracomment>
        <translation>Зразок «%1» уже є. Замінити його?</translation>
    </message>
    <message>
        <source>Заменить</source>
        <extracomment>English: Replace</extracomment>
        <translation>Замінити</translation>
    </message>
</context>
<context>
    <name>tovrell::Templates</name>
    <message>
        <source>Конверт Почты России</source>
        <extracomment>English: Russian Post envelope</extracomment>
        <translation>Конверт Пошти Росії</translation>
    </message>
    <message>
        <source>Деловое письмо</source>
        <extracomment>English: Business letter</extracomment>
        <translation>Діловий лист</translation>
    </message>
    <message>
        <source>Приглашение</source>
        <extracomment>English: Invitation</extracomment>
        <translation>Запрошення</translation>
    </message>
    <message>
        <source>Поздравительная открытка</source>
        <extracomment>English: Greeting card</extracomment>
        <translation>Вітальна листівка</translation>
    </message>
    <message>
        <source>Введите имя образца.</source>
        <extracomment>English: Type a name for the template.</extracomment>
        <translation>Введіть назву зразка.</translation>
    </message>
    <message>
        <source>Имя не может содержать «/» или «\».</source>
        <extracomment>English: A name cannot hold “/” or “”.</extracomment>
        <translation>Назва не може містити «/» або «\».</translation>
    </message>
    <message>
        <source>Имя не может начинаться с точки.</source>
        <extracomment>English: A name cannot start with a dot.</extracomment>
        <translation>Назва не може починатися з крапки.</translation>
    </message>
    <message>
        <source>Имя не может содержать управляющие символы.</source>
        <extracomment>English: A name cannot hold control characters.</extracomment>
        <translation>Назва не може містити керівні символи.</translation>
    </message>
    <message>
        <source>Имя слишком длинное.</source>
        <extracomment>English: The name is too long.</extracomment>
        <translation>Назва задовга.</translation>
    </message>
</context>
</TS>
